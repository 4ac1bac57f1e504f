/// Holds back a log line whose cause is outside input, so that no peer decides how much the log holds.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "foundation/clock.h"
#include "foundation/log.h"

/// Lets one text through at most once per period, with the number of occurrences that it stands for.
/// Any thread; takes no lock and allocates nothing. Not for an audio thread: a line let through does I/O, so an audio
/// thread only counts, and a thread that may do I/O reports the count.
class LogThrottle {
public:
    static constexpr std::chrono::seconds kPeriod{10};

    explicit LogThrottle(SteadyClock::duration period = kPeriod) : period_(period.count()) {}

    /// Counts `occurrences`. Returns how many the line that is due now stands for, or 0 when no line is due.
    /// The first occurrence is due at once.
    std::uint64_t Count(std::uint64_t occurrences = 1);

private:
    const SteadyClock::rep period_;
    std::atomic<std::uint64_t> pending_{0};
    std::atomic<SteadyClock::rep> nextLine_{SteadyClock::duration::min().count()};
};

/// A throttle for each kind of a text that names its kind, such as an event type, so that a flood of one kind hides no
/// other kind's first line. Kinds from `Kinds - 1` on, and negative ones, share the last throttle.
template <std::size_t Kinds>
class LogThrottlesByKind {
public:
    LogThrottle& operator[](int kind) {
        return throttles_[kind >= 0 && static_cast<std::size_t>(kind) < Kinds ? static_cast<std::size_t>(kind)
                                                                              : Kinds - 1];
    }

private:
    std::array<LogThrottle, Kinds> throttles_;
};

/// What a held-back line adds to its text: nothing for a single occurrence, else " (N times since the last such line)".
struct LogThrottleCount {
    std::uint64_t occurrences;
};
std::ostream& operator<<(std::ostream& out, LogThrottleCount count);

/// FC_LOG through `throttle`: writes at most one line per period, and says how many occurrences it stands for.
///
///     static LogThrottle shortDatagrams;
///     FC_LOG_THROTTLED(shortDatagrams, 2, "RX/TX", "received less than 4 bytes, nBytes=" << size);
#define FC_LOG_THROTTLED(throttle, level, module, ...)                                    \
    do {                                                                                  \
        if (IsLogLevelOn(level)) [[unlikely]] {                                           \
            if (const auto fcLogOccurrences = (throttle).Count(); fcLogOccurrences > 0) { \
                FC_LOG(level, module, __VA_ARGS__ << LogThrottleCount{fcLogOccurrences}); \
            }                                                                             \
        }                                                                                 \
    } while (false)

/// FC_LOG_THROTTLED through a throttle of this statement's own, for a text that has no owner to keep one.
#define FC_LOG_THROTTLED_HERE(level, module, ...)                        \
    do {                                                                 \
        static LogThrottle fcLogThrottleHere;                            \
        FC_LOG_THROTTLED(fcLogThrottleHere, level, module, __VA_ARGS__); \
    } while (false)
