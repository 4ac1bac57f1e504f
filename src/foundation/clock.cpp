#include "foundation/clock.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<SteadyClock::Source*> injectedSource{nullptr};
std::atomic<std::uint64_t> generation{0};

}  // namespace

SteadyClock::time_point SteadyClock::now() {
    if (auto* source = injectedSource.load(std::memory_order_acquire)) return source->Now();
    return time_point{std::chrono::steady_clock::now().time_since_epoch()};
}

void SteadyClock::SleepUntil(time_point deadline) {
    if (auto* source = injectedSource.load(std::memory_order_acquire)) {
        source->SleepUntil(deadline);
    } else {
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point{deadline.time_since_epoch()});
    }
}

SteadyClock::Source* SteadyClock::SetSource(Source* source) {
    generation.fetch_add(1, std::memory_order_relaxed);
    return injectedSource.exchange(source);
}

std::uint64_t SteadyClock::Generation() {
    return generation.load(std::memory_order_relaxed);
}
