#include "foundation/scheduling/scheduler.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "foundation/log.h"
#include "foundation/scheduling/timer_list.h"

namespace {

/// Serves the timers, ahead of every other action.
class FCTimerAction : public FCAction {
public:
    explicit FCTimerAction(std::shared_ptr<FCTimerList> timers)
        : FCAction("FCTimerAction", Priority::High, 1), timers_(std::move(timers)) {
        disabled = false;
    }

    bool IsDue() override { return timers_->IsAnyDue(); }

    bool Run() override {
        timers_->Process();
        return true;
    }

private:
    std::shared_ptr<FCTimerList> timers_;
};

void LogRunTimes(const char* kind, FCAction& action) {
    const auto& times = action.GetRunTimes();
    if (times.runCount == 0) {
        FC_LOG(8, "FCScheduler", kind << " [" << action.GetActionName() << "] ---");
    } else {
        FC_LOG(8, "FCScheduler",
               "- " << kind << " [" << action.GetActionName() << "] avg " << action.GetAverage().count() << " min "
                    << times.minTime.count() << " max " << times.maxTime.count() << " count " << times.runCount);
    }
    action.ResetClock();
}

void PrintActions(const char* label, const std::vector<std::shared_ptr<FCAction>>& actions, bool withOrder) {
    for (auto place = actions.size(); place > 0; --place) {
        std::cout << "- " << label << ": " << place << " /" << actions.size() << " N:";
        actions[place - 1]->PrintOn(std::cout);
        if (withOrder) std::cout << " P:" << actions[place - 1]->GetOrder();
        std::cout << std::endl;
    }
}

}  // namespace

FCScheduler::FCScheduler() : timers_(std::make_shared<FCTimerList>()) {
    Enlist(std::make_shared<FCTimerAction>(timers_));
}

FCScheduler::~FCScheduler() {
    DropActions();
}

bool FCScheduler::Run() {
    while (running_) {
        RunCycle();
        WaitForNextActivation();
    }
    return true;
}

void FCScheduler::RunCycle() {
    while (auto action = TakeRegistration()) Enlist(std::move(action));

    high_.Sweep(high_.actions.size());
    low_.Sweep(std::min(savedCursor_ + 1, low_.actions.size()));
    savedCursor_ = std::max<std::size_t>(low_.actions.size(), 1) - 1;

    for (auto* lane : {&high_, &low_}) {
        if (!lane->removed.Empty()) lane->removed.Pop();
    }
}

void FCScheduler::Lane::Sweep(std::size_t count) {
    for (auto index = count; index-- > 0;) {
        auto& action = actions[index];
        if (action->IsToBeRemoved()) {
            if (removed.Push(std::move(action))) actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(index));
        } else if (!action->IsDisabled() && action->IsDue()) {
            action->PreRun();
            if (!action->Run()) action->SetToBeRemoved(true);
        }
    }
}

bool FCScheduler::RegisterAction(std::shared_ptr<FCAction> action) {
    if (!action) return false;
    {
        const std::lock_guard lock{registrationMutex_};
        if (registrations_.Push(std::move(action))) {
            waitingRegistrations_.store(registrations_.Size(), std::memory_order_release);
            return true;
        }
    }
    FC_LOG(2, "FCScheduler", "Fail RegisterAction-:FIFOF FULL: name:" << action->GetActionName());
    return false;
}

std::shared_ptr<FCAction> FCScheduler::TakeRegistration() {
    if (waitingRegistrations_.load(std::memory_order_acquire) == 0) return nullptr;
    const std::lock_guard lock{registrationMutex_};
    if (registrations_.Empty()) return nullptr;
    auto action = registrations_.Pop();
    waitingRegistrations_.store(registrations_.Size(), std::memory_order_release);
    return action;
}

void FCScheduler::Enlist(std::shared_ptr<FCAction> action) {
    if (action->GetPriority() == FCAction::Priority::Low) {
        low_.actions.push_back(std::move(action));
        return;
    }
    const auto place =
        std::ranges::find_if(high_.actions, [&](const auto& other) { return other->GetOrder() <= action->GetOrder(); });
    high_.actions.insert(place, std::move(action));
}

void FCScheduler::DropActions() {
    for (auto* lane : {&low_, &high_}) {
        while (!lane->removed.Empty()) lane->removed.Pop();
        while (!lane->actions.empty()) lane->actions.pop_back();
    }
    // Last, as a destructor may have registered one more.
    while (auto action = TakeRegistration()) action.reset();
}

bool FCScheduler::SetSchedulerIntervalInMs(int ms) {
    intervalMs_ = static_cast<std::uint16_t>(ms);
    sleep_.SetSleepTime(std::chrono::milliseconds{intervalMs_.load()});
    return true;
}

void FCScheduler::MonitorSchedulerTask(std::function<void(bool, bool)> monitor) {
    static std::function<void(bool, bool)> stored;
    stored = std::move(monitor);
}

void FCScheduler::PrintRunList() const {
    PrintActions("PArLowLst", low_.actions, false);
    PrintActions("PArHighLst", high_.actions, true);
}

void FCScheduler::PrintFront(const char* label, const Ring& ring) const {
    const std::lock_guard lock{registrationMutex_};
    if (ring.Empty()) return;
    std::cout << "\n - " << label << ":";
    ring.Front()->PrintOn(std::cout);
    std::cout << std::endl;
}

void FCScheduler::PrintStats() {
    for (const auto& action : high_.actions) LogRunTimes("HPAction", *action);
    for (const auto& action : low_.actions) LogRunTimes("LPAction", *action);
}
