#pragma once

#include <chrono>

/// The one steady clock behind every deadline. Any thread; takes no lock.
///
/// It is the system's steady clock unless a test has put a Source of its own in place.
class SteadyClock {
public:
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<SteadyClock>;
    static constexpr bool is_steady = true;

    class Source {
    public:
        virtual ~Source() = default;
        virtual time_point Now() = 0;
        virtual void SleepUntil(time_point deadline) = 0;
    };

    static time_point now();

    /// Returns at once when the deadline has passed.
    static void SleepUntil(time_point deadline);

    /// Takes time from `source` (null: the system) from now on, and returns the previous one.
    static Source* SetSource(Source* source);
};
