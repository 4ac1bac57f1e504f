#include "foundation/clock.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<SteadyClock::Source*> injectedSource{nullptr};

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
    return injectedSource.exchange(source);
}
