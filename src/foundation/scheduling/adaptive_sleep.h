#pragma once

#include <atomic>
#include <chrono>

#include "foundation/clock.h"

/// Paces a loop on a grid of absolute deadlines. None is skipped: after a stall Sleep() returns at once until the loop
/// has caught up. One thread sleeps; any may set the period.
class FCAdaptiveSleep {
public:
    explicit FCAdaptiveSleep(std::chrono::nanoseconds period) { SetSleepTime(period); }

    /// Starts a new grid from now.
    void SetSleepTime(std::chrono::nanoseconds period) {
        period_ = period;
        next_ = SteadyClock::now() + period;
    }

    void Sleep() {
        auto deadline = next_.load();
        SteadyClock::SleepUntil(deadline);
        // Fails only when a new grid was started meanwhile, which then stands.
        next_.compare_exchange_strong(deadline, deadline + period_.load());
    }

private:
    std::atomic<std::chrono::nanoseconds> period_;
    std::atomic<SteadyClock::time_point> next_;
};

/// A deadline that a loop polls.
class FCAdaptiveCycleTimer {
public:
    void SetPeriod(std::chrono::microseconds period, std::chrono::microseconds offset) {
        target_ = SteadyClock::now() + period + offset;
    }
    bool IsPeriod() const { return SteadyClock::now() >= target_; }

private:
    SteadyClock::time_point target_;
};
