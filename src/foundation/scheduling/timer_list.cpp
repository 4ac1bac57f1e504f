#include "foundation/scheduling/timer_list.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/log.h"
#include "foundation/scheduling/scheduler.h"

using std::chrono::milliseconds;

std::shared_ptr<FCTimerList> getGlobalTimerList() {
    // A timer made late in the exit gets a list that nobody serves.
    const auto* scheduler = FCScheduler::InstanceUnlessDestroyed();
    return scheduler ? scheduler->Timers() : std::make_shared<FCTimerList>();
}

milliseconds FCTimerList::Process() {
    std::unique_lock lock{mutex_};
    while (!timers_.empty() && timers_.begin()->first <= SteadyClock::now()) {
        FCTimer& timer = *timers_.begin()->second;
        current_ = &timer;
        currentIsAwaited_ = false;
        callbackThread_ = std::this_thread::get_id();
        timer.schedule_.oneShot ? Disarm_nolock(timer) : Arm_nolock(timer);

        lock.unlock();
        timer.OnTimeout();
        lock.lock();

        // A stop that is waiting would disarm the timer as soon as it got the lock; but this thread may take the lock
        // back for the next expiry first, and so on for as long as the callback arms the timer again.
        if (currentIsAwaited_ && currentIsArmed_) Disarm_nolock(timer);
        current_ = nullptr;
        callbackDone_.notify_all();
        if (currentIsArmed_) break;
    }

    if (timers_.empty()) {
        nextExpiry_ = SteadyClock::time_point::max();
        return milliseconds{std::numeric_limits<std::int32_t>::max()};
    }
    nextExpiry_ = timers_.begin()->first;
    return std::max(std::chrono::floor<milliseconds>(nextExpiry_.load() - SteadyClock::now()), milliseconds{1});
}

void FCTimerList::Arm_nolock(FCTimer& timer) {
    // Far beyond any run of the process, and short enough that the expiry cannot overflow.
    constexpr milliseconds kLongest = std::chrono::years{100};

    Disarm_nolock(timer);
    timer.schedule_.expiry = SteadyClock::now() + std::clamp(timer.schedule_.interval, milliseconds{0}, kLongest);
    if (timer.schedule_.interval.count() > 0) Insert_nolock(timer);
}

void FCTimerList::Insert_nolock(FCTimer& timer) {
    if (auto& entry = timer.schedule_.entry) {
        entry.key() = timer.schedule_.expiry;
        timers_.insert(std::move(entry));
    } else {
        timers_.emplace(timer.schedule_.expiry, &timer);
    }
    timer.schedule_.armed = true;
    if (&timer == current_) currentIsArmed_ = true;
    nextExpiry_ = timers_.begin()->first;

    if (timers_.size() > tidemark_) {
        tidemark_ = timers_.size();
        FC_LOG(16, "General", "Timers tidemark increased to " << tidemark_);
    }
}

void FCTimerList::Disarm_nolock(FCTimer& timer) {
    if (!timer.schedule_.armed) return;
    auto entry = timers_.lower_bound(timer.schedule_.expiry);
    while (entry->second != &timer) ++entry;
    timer.schedule_.entry = timers_.extract(entry);
    timer.schedule_.armed = false;
    if (&timer == current_) currentIsArmed_ = false;
}

void FCTimerList::Stop(FCTimer& timer) {
    std::unique_lock lock{mutex_};
    // Disarmed at every look, as the callback that is awaited may arm the timer again.
    callbackDone_.wait(lock, [&] {
        Disarm_nolock(timer);
        if (current_ != &timer || callbackThread_ == std::this_thread::get_id()) return true;
        currentIsAwaited_ = true;
        return false;
    });
}
