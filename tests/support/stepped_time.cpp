/*
 * Moves time without real waiting and drives a scheduler by it. SteppedScheduler advances the
 * clock and then runs a cycle, while code that sleeps may push the same clock forward, so its
 * count is atomic.
 */
#include "support/stepped_time.h"

#include <algorithm>

namespace {

constexpr SteadyClock::rep kGap = SteadyClock::duration{std::chrono::hours{1}}.count();

/// Where the next clock starts.
std::atomic<SteadyClock::rep> s_nextStart{kGap};

/// Later than any time that an earlier clock, manual or the system's, has given.
SteadyClock::rep StartOfNextClock() {
    const auto system =
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::steady_clock::now().time_since_epoch());
    return std::max(s_nextStart.load(), system.count() + kGap);
}

}  // namespace

ManualClock::ManualClock() : sinceEpoch_(StartOfNextClock()), previous_(SteadyClock::SetSource(this)) {}

ManualClock::~ManualClock() {
    SteadyClock::SetSource(previous_);
    const auto next = sinceEpoch_.load() + kGap;
    auto start = s_nextStart.load();
    // A failed exchange reloads `start`, so the loop also ends when another clock has stored a
    // later value.
    while (start < next && !s_nextStart.compare_exchange_weak(start, next)) {
    }
}

void ManualClock::SleepUntil(SteadyClock::time_point deadline) {
    const auto target = deadline.time_since_epoch().count();
    auto now = sinceEpoch_.load();
    // A deadline already reached leaves the clock alone, so sleeping never turns it back.
    while (now < target && !sinceEpoch_.compare_exchange_weak(now, target)) {
    }
}

void SteppedScheduler::Step(int cycles) {
    for (int i = 0; i < cycles; ++i) {
        clock.Advance(cycle_);
        scheduler->RunCycle();
    }
}

void SteppedScheduler::RunFor(SteadyClock::duration span) {
    // Whole cycles only: 10 ms with a 3 ms cycle takes four steps and ends at 12 ms.
    for (const auto end = clock.Now() + span; clock.Now() < end;) Step();
}

bool SteppedScheduler::RunUntil(const std::function<bool()>& condition, SteadyClock::duration limit) {
    // The condition is tested before the limit, so success on the last step still counts.
    for (const auto end = clock.Now() + limit; !condition(); Step()) {
        if (clock.Now() >= end) return false;
    }
    return true;
}
