/*
 * Sleeps a millisecond between checks of a condition, which is tested at least once, even with a
 * zero limit.
 */
#include "support/wait.h"

#include <thread>

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
    return true;
}
