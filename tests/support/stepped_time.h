/// Time that a test moves by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include "foundation/clock.h"
#include "foundation/scheduling/scheduler.h"
#include "support/scoped_singleton.h"

/// Stands in for the system behind SteadyClock while it lives. Sleeping on it moves it to the deadline at once.
/// Each one starts an hour after the last one ended, and after the system's clock, so that what an earlier test left in
/// process-wide state (a log throttle's next line, say) is long past.
class ManualClock : public SteadyClock::Source {
public:
    ManualClock();
    ~ManualClock() override;

    void Advance(SteadyClock::duration step) { sinceEpoch_ += step.count(); }

    SteadyClock::time_point Now() override { return SteadyClock::time_point{SteadyClock::duration{sinceEpoch_}}; }
    void SleepUntil(SteadyClock::time_point deadline) override;

private:
    std::atomic<SteadyClock::rep> sinceEpoch_;
    SteadyClock::Source* previous_;
};

/// A manual clock and a fresh process-wide scheduler whose cycles the test runs. Make it before the objects under test.
class SteppedScheduler {
public:
    explicit SteppedScheduler(std::chrono::milliseconds cycle = std::chrono::milliseconds{3}) : cycle_(cycle) {}

    /// Each step moves the clock by one cycle and then runs one.
    void Step(int cycles = 1);
    void RunFor(SteadyClock::duration span);
    /// Steps until `condition` holds. False when `limit` has passed on the manual clock first.
    [[nodiscard]] bool RunUntil(const std::function<bool()>& condition,
                                SteadyClock::duration limit = std::chrono::seconds{60});

    ManualClock clock;
    ScopedSingleton<FCScheduler> scheduler;

private:
    std::chrono::milliseconds cycle_;
};
