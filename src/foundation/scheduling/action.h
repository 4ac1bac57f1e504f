#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "foundation/clock.h"

/// A unit of work that the scheduler runs on its thread, once in each cycle in which it is due.
///
/// An action is made with std::make_shared. The scheduler shares it from Register() until a cycle or more after its
/// removal was requested, so it can outlive whoever made it: after Destroy() neither it nor its destructor may touch
/// what it does not own.
///
/// Register(), Destroy(), SetToBeRemoved() and SetDisabled() may be called from any thread.
class FCAction : public std::enable_shared_from_this<FCAction> {
public:
    /// High-priority actions run first in a cycle, by ascending order.
    enum class Priority { High = 0, Low = 1 };

    /// A new action is disabled.
    explicit FCAction(std::string name, Priority priority = Priority::Low, int order = -1);
    FCAction(const FCAction&) = delete;
    FCAction& operator=(const FCAction&) = delete;
    virtual ~FCAction() = default;

    /// Hands the action to the process's scheduler, and with `enable` enables it. False when that takes no more.
    bool Register(bool enable);

    /// Called just before Run().
    virtual void PreRun() {}
    /// The work of one cycle. False asks for removal.
    virtual bool Run() = 0;
    virtual bool IsDue() { return true; }

    virtual void SetActionName(const std::string& name) { name_ = name; }
    virtual void SetToBeRemoved(bool remove) { toBeRemoved_ = remove; }
    /// Has no effect once the scheduler has taken the action in.
    virtual void SetPriority(Priority priority) { priority_ = priority; }
    /// Asks for removal: the action is not started again.
    virtual void Destroy() { SetToBeRemoved(true); }
    virtual void PrintOn(std::ostream& out) const;

    /// A disabled action stays registered but is not run.
    void SetDisabled(bool value) { disabled = value; }
    bool IsDisabled() const { return disabled; }
    bool IsToBeRemoved() const { return toBeRemoved_; }
    const std::string& GetActionName() const { return name_; }
    Priority GetPriority() const { return priority_; }
    int GetOrder() const { return order_; }

    /// Run times, for an action that measures itself.
    struct RunTimes {
        std::chrono::microseconds minTime{1'000'000'000};
        std::chrono::microseconds maxTime{0};
        std::chrono::microseconds totalTime{0};
        int runCount = 0;
    };
    void StartClock() { clockStart_ = SteadyClock::now(); }
    void StopClock();
    void ResetClock() { runTimes_ = {}; }
    std::chrono::microseconds GetAverage() const;
    const RunTimes& GetRunTimes() const { return runTimes_; }

protected:
    std::atomic<bool> disabled{true};

private:
    std::string name_;
    std::atomic<bool> toBeRemoved_{false};
    Priority priority_;
    int order_;
    SteadyClock::time_point clockStart_;
    RunTimes runTimes_;
};

/// An action that falls due one period after its construction or the start of its last run; with a period of 0, in
/// every cycle. The period may be set from any thread.
class FCPeriodicAction : public FCAction {
public:
    FCPeriodicAction(std::string name, std::chrono::milliseconds period, Priority priority = Priority::Low,
                     int order = -1);

    void PreRun() override { ResetTimePeriod(); }
    bool Run() override { return true; }
    bool IsDue() override;

    /// Sets the period and starts it from now.
    virtual void SetTimePeriod(std::chrono::milliseconds period);
    virtual void ResetTimePeriod();
    std::chrono::milliseconds GetTimePeriod() const { return period_; }

private:
    std::atomic<std::chrono::milliseconds> period_;
    std::atomic<SteadyClock::time_point> next_;
};

/// Has `work` done once on the scheduler's thread, as a low-priority action. False when the scheduler takes no more.
/// Any thread. Work posted within one cycle runs in no promised order.
bool RunOnceOnScheduler(std::string name, std::function<void()> work);
