#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "foundation/clock.h"

class fcEvent;
class FCTimerList;

/// A one-shot or repeating timer. It fires on the scheduler's thread, at the start of the first cycle after its expiry.
///
/// Any thread may arm, stop or destroy it, and so may its own callback. Declare it after the members that its callback
/// uses, so that it is stopped before they go.
class FCTimer final {
public:
    /// Is told whether the timer is still armed, as a repeating one is.
    using Notifier = std::function<void(FCTimer&, bool running)>;

    /// Armed as a one-shot timer, unless `interval` is 0.
    explicit FCTimer(std::chrono::milliseconds interval = {}, Notifier onTimeout = {});
    FCTimer(const FCTimer&) = delete;
    FCTimer& operator=(const FCTimer&) = delete;
    ~FCTimer();

    /// Arms it from now, with the interval and the mode that it has. An interval of 0 leaves it stopped.
    void Reset();
    /// Sets the interval, then as Reset().
    void SetIntervalInMs(long long ms) { SetInterval(std::chrono::milliseconds{ms}); }
    void SetInterval(std::chrono::milliseconds interval);
    /// Arms it as a repeating timer. Each interval counts from the moment that the last expiry was handled.
    void RunContinuous(std::chrono::milliseconds interval);

    /// Disarms it. On another thread this waits for a callback of this timer that is under way, so hold no lock that
    /// the callback takes.
    void Stop();

    /// Moves the expiry to one interval from now, armed or not.
    void SetTimeToExpire();

    bool IsRunning() const;
    bool IsFuture_UsecPrecision() const;
    std::chrono::milliseconds GetInterval() const;

    void SetExtraId(std::uint32_t id) { extraId_ = id; }
    std::uint32_t GetExtraId() const { return extraId_; }

    /// Calls the notifier, then posts a copy of the prototype event.
    void OnTimeout();

    /// SteadyClock as plain numbers. Only differences have a meaning.
    static long long GetMonotonicTimeInMicroseconds();
    static long long GetMonotonicTimeInMilliseconds();

    /// Set these while the timer cannot fire.
    Notifier notifier;
    /// Not owned.
    const fcEvent* eventPrototype = nullptr;

private:
    friend class FCTimerList;

    /// Guarded by the list's mutex.
    struct Schedule {
        SteadyClock::time_point expiry;
        std::chrono::milliseconds interval{0};
        bool oneShot = true;
        bool armed = false;
        /// Its entry in the list, kept while it is stopped: only the first arming allocates.
        std::multimap<SteadyClock::time_point, FCTimer*>::node_type entry;
    };

    std::shared_ptr<FCTimerList> timerList_;
    Schedule schedule_;
    std::atomic<std::uint32_t> extraId_{0};
};
