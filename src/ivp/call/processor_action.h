#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/scheduling/action.h"
#include "foundation/scheduling/timer.h"

struct IvpEndpoint;
struct ivp_processor_;

/// Runs one call, and takes it out of the call table once it is over and the layer above has let go.
///
/// It sleeps while the call has nothing to do, until a frame arrives or a deadline passes. The scheduler is its only
/// owner: to keep the call's record, keep `Processor()`. IVP thread only.
class IVPProcessorAction : public FCAction {
public:
    /// The most frames that one call may handle in one cycle. Set before the scheduler runs.
    static inline int s_maxCallsPerRun = 1;

    /// Makes and registers the action of a call. Null, with the call destroyed, when the scheduler takes no more.
    static std::shared_ptr<IVPProcessorAction> Start(std::shared_ptr<ivp_processor_> call, std::string name);

    /// The same with a new call under a reserved number (0: the next free one). Also null when the number is taken.
    static std::shared_ptr<IVPProcessorAction> Start(const std::shared_ptr<IvpEndpoint>& endpoint,
                                                     std::uint16_t callNumber, std::string name);

    IVPProcessorAction(std::shared_ptr<ivp_processor_> call, std::string name);
    ~IVPProcessorAction() override;

    bool Run() override;

    /// Never null.
    const std::shared_ptr<ivp_processor_>& Processor() const { return call_; }

protected:
    virtual void OnIdleTimeout() { SetDisabled(false); }

private:
    std::chrono::milliseconds TimeToSleep() const;

    const std::shared_ptr<ivp_processor_> call_;
    FCTimer idleTimer_;
};
