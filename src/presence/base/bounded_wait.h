#pragma once

#include <chrono>
#include <thread>

#include "foundation/clock.h"

namespace Presence {

/// How long a diagnostic dump waits for a lock before it reports a deadlock.
constexpr std::chrono::seconds kDeadlockTimeout{3};

/// Takes a deferred `lock` unless that lasts kDeadlockTimeout. Polls, since the deadline is on SteadyClock.
template <class Lock>
bool LockUnlessDeadlocked(Lock& lock) {
    const auto deadline = SteadyClock::now() + kDeadlockTimeout;
    while (!lock.try_lock()) {
        if (SteadyClock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
    return true;
}

}  // namespace Presence
