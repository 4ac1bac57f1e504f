#include "foundation/scheduling/action.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "foundation/scheduling/scheduler.h"

namespace {

class OneShotAction : public FCAction {
public:
    OneShotAction(std::string name, std::function<void()> work) : FCAction(std::move(name)), work_(std::move(work)) {}

    bool Run() override {
        // What the work captured goes now, not whenever the scheduler lets go of the action.
        std::exchange(work_, nullptr)();
        return false;
    }

private:
    std::function<void()> work_;
};

}  // namespace

FCAction::FCAction(std::string name, Priority priority, int order)
    : name_(std::move(name)), priority_(priority), order_(order) {}

bool FCAction::Register(bool enable) {
    // First, or this could undo what the action's own first run decides.
    if (enable) disabled = false;
    auto* scheduler = FCScheduler::InstanceUnlessDestroyed();
    return scheduler && scheduler->RegisterAction(shared_from_this());
}

void FCAction::PrintOn(std::ostream& out) const {
    out << name_ << " :" << static_cast<const void*>(this) << std::dec;
}

void FCAction::StopClock() {
    const auto time = std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - clockStart_);
    runTimes_.totalTime += time;
    runTimes_.minTime = std::min(runTimes_.minTime, time);
    runTimes_.maxTime = std::max(runTimes_.maxTime, time);
    ++runTimes_.runCount;
}

std::chrono::microseconds FCAction::GetAverage() const {
    return runTimes_.totalTime / std::max(runTimes_.runCount, 1);
}

FCPeriodicAction::FCPeriodicAction(std::string name, std::chrono::milliseconds period, Priority priority, int order)
    : FCAction(std::move(name), priority, order), period_(period), next_(SteadyClock::now() + period) {}

bool FCPeriodicAction::IsDue() {
    return period_.load().count() == 0 || next_.load() < SteadyClock::now();
}

void FCPeriodicAction::SetTimePeriod(std::chrono::milliseconds period) {
    period_ = period;
    ResetTimePeriod();
}

void FCPeriodicAction::ResetTimePeriod() {
    next_ = SteadyClock::now() + period_.load();
}

bool RunOnceOnScheduler(std::string name, std::function<void()> work) {
    return std::make_shared<OneShotAction>(std::move(name), std::move(work))->Register(true);
}
