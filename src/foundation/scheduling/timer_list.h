#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/scheduling/timer.h"

/// The armed timers of one scheduler, by expiry. Process() runs on the scheduler's thread, the rest on any. No lock is
/// held while a callback runs.
class FCTimerList {
public:
    /// Fires the due timers, earliest first, up to the first that is still armed afterwards. Returns the time until the
    /// next expiry.
    std::chrono::milliseconds Process();

    /// Takes no lock. May be true a little early.
    bool IsAnyDue() const { return nextExpiry_.load() <= SteadyClock::now(); }

private:
    friend class FCTimer;

    void Arm_nolock(FCTimer& timer);
    void Disarm_nolock(FCTimer& timer);
    void Insert_nolock(FCTimer& timer);
    void Stop(FCTimer& timer);

    std::mutex mutex_;
    std::multimap<SteadyClock::time_point, FCTimer*> timers_;
    std::atomic<SteadyClock::time_point> nextExpiry_{SteadyClock::time_point::max()};
    std::size_t tidemark_ = 0;

    /// The timer whose callback runs. Only compared, as the callback may destroy it.
    const FCTimer* current_ = nullptr;
    bool currentIsArmed_ = false;
    bool currentIsAwaited_ = false;  ///< By a stop on another thread.
    std::thread::id callbackThread_;
    std::condition_variable callbackDone_;
};

/// The list of the process's scheduler.
std::shared_ptr<FCTimerList> getGlobalTimerList();
