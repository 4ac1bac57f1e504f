/*
 * Ties a call to the scheduler. `Start` makes and registers the action; `Run` handles a few frames
 * through `ivp_processor_run`, then stays enabled, sleeps until its timer or `ivp_processor_wake`
 * enables it, or ends. Destroying the action takes the call out of the table, also when
 * registering has failed.
 */
#include "ivp/call/processor_action.h"

#include <algorithm>

#include "foundation/log.h"
#include "ivp/call/processor.h"
#include "ivp/call/state_machine.h"

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kIdleInterval = 30s;
/// How often a call that is over looks whether the layer above has let go.
constexpr auto kEndedInterval = 250ms;

}  // namespace

std::shared_ptr<IVPProcessorAction> IVPProcessorAction::Start(std::shared_ptr<ivp_processor_> call, std::string name) {
    auto action = std::make_shared<IVPProcessorAction>(std::move(call), std::move(name));
    return action->Register(false) ? action : nullptr;
}

std::shared_ptr<IVPProcessorAction> IVPProcessorAction::Start(const std::shared_ptr<IvpEndpoint>& endpoint,
                                                              std::uint16_t callNumber, std::string name) {
    if (auto call = new_ivp_processor(endpoint, callNumber)) return Start(std::move(call), std::move(name));
    FC_LOG(2, "General", "new_ivp_processor() return null, be careful");
    return nullptr;
}

IVPProcessorAction::IVPProcessorAction(std::shared_ptr<ivp_processor_> call, std::string name)
    : FCAction(std::move(name)),
      call_(std::move(call)),
      idleTimer_(kIdleInterval, [this](FCTimer&, bool) { OnIdleTimeout(); }) {
    const std::lock_guard lock{call_->mutex};
    call_->action = this;
}

IVPProcessorAction::~IVPProcessorAction() {
    // Comes first, since the timer's callback refers to this action.
    idleTimer_.Stop();
    destroy_ivp_processor(*call_);
}

bool IVPProcessorAction::Run() {
    // Before the work, so that a wake-up during it is not lost.
    SetDisabled(true);
    // Above 0 frames are left, 0 means nothing to do, below 0 the call is over. Starting at 1 lets
    // the loop begin.
    int waiting = 1;
    for (int steps = 0; steps < s_maxCallsPerRun && waiting > 0; ++steps) waiting = ivp_processor_run(*call_);

    if (waiting > 0) {
        SetDisabled(false);
    } else if (waiting == 0) {
        idleTimer_.SetInterval(TimeToSleep());
    } else if (call_->ap_terminating) {
        call_->finished = true;
    } else {
        idleTimer_.SetInterval(kEndedInterval);
    }
    return !call_->finished;
}

std::chrono::milliseconds IVPProcessorAction::TimeToSleep() const {
    auto sleep = kIdleInterval;
    for (const auto& deadline : {call_->noAnswerDeadline, call_->parkDeadline}) {
        if (!deadline) continue;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - SteadyClock::now());
        // With 4.2 ms left this gives 5 + 1 = 6 ms: `CheckNoAnswer` acts only once the deadline
        // lies in the past, so waking right on it would be too early. A passed deadline gives 1
        // ms, one 60 s away the 30 s of `kIdleInterval`.
        sleep = std::clamp(left + 1ms, 1ms, sleep);
    }
    return sleep;
}
