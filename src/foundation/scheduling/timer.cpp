#include "foundation/scheduling/timer.h"

#include <utility>

#include "foundation/events/event_manager.h"
#include "foundation/scheduling/timer_list.h"

FCTimer::FCTimer(std::chrono::milliseconds interval, Notifier onTimeout)
    : notifier(std::move(onTimeout)), timerList_(getGlobalTimerList()) {
    SetInterval(interval);
}

FCTimer::~FCTimer() {
    Stop();
}

void FCTimer::Reset() {
    const std::lock_guard lock{timerList_->mutex_};
    timerList_->Arm_nolock(*this);
}

void FCTimer::SetInterval(std::chrono::milliseconds interval) {
    const std::lock_guard lock{timerList_->mutex_};
    schedule_.interval = interval;
    timerList_->Arm_nolock(*this);
}

void FCTimer::RunContinuous(std::chrono::milliseconds interval) {
    const std::lock_guard lock{timerList_->mutex_};
    schedule_.interval = interval;
    schedule_.oneShot = false;
    timerList_->Arm_nolock(*this);
}

void FCTimer::Stop() {
    timerList_->Stop(*this);
}

void FCTimer::SetTimeToExpire() {
    const std::lock_guard lock{timerList_->mutex_};
    const bool wasArmed = schedule_.armed;
    timerList_->Arm_nolock(*this);
    if (!wasArmed) timerList_->Disarm_nolock(*this);
}

bool FCTimer::IsRunning() const {
    const std::lock_guard lock{timerList_->mutex_};
    return schedule_.armed;
}

bool FCTimer::IsFuture_UsecPrecision() const {
    const std::lock_guard lock{timerList_->mutex_};
    return schedule_.expiry > SteadyClock::now();
}

std::chrono::milliseconds FCTimer::GetInterval() const {
    const std::lock_guard lock{timerList_->mutex_};
    return schedule_.interval;
}

void FCTimer::OnTimeout() {
    // Copies, as the notifier may destroy the timer.
    const auto notify = notifier;
    const auto* prototype = eventPrototype;
    if (notify) notify(*this, IsRunning());
    if (prototype) fcEventManager::Post(prototype->Clone());
}

long long FCTimer::GetMonotonicTimeInMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now().time_since_epoch()).count();
}

long long FCTimer::GetMonotonicTimeInMilliseconds() {
    return GetMonotonicTimeInMicroseconds() / 1000;
}
