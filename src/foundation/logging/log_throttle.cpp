#include "foundation/logging/log_throttle.h"

std::uint64_t LogThrottle::Count(std::uint64_t occurrences) {
    pending_.fetch_add(occurrences, std::memory_order_relaxed);
    const auto now = SteadyClock::now().time_since_epoch().count();
    auto due = nextLine_.load(std::memory_order_relaxed);
    if (now < due) return 0;
    // One thread takes the line that is due; the others' occurrences wait for the next one.
    if (!nextLine_.compare_exchange_strong(due, now + period_, std::memory_order_relaxed)) return 0;
    return pending_.exchange(0, std::memory_order_relaxed);
}

std::ostream& operator<<(std::ostream& out, LogThrottleCount count) {
    if (count.occurrences > 1) out << " (" << count.occurrences << " times since the last such line)";
    return out;
}
