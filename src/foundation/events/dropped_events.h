#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "foundation/events/event.h"

/// Accounts for the events that full queues drop: the first is logged at once, and those of the next four seconds
/// together, when a queue has room again or the time is up. Any thread.
class DroppedEvents {
public:
    void SetCallback(std::function<void()> callback);

    void OnQueued();
    void OnDropped(eEventClass eventClass, int key, bool urgent, SteadyClock::time_point created);

private:
    /// Logs and forgets the counted drops. False when there are none.
    bool Report_nolock();
    /// Releases the lock first.
    void CallBack(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::map<eEventClass, std::map<int, unsigned>> counts_;
    std::optional<SteadyClock::time_point> windowStart_;
    std::function<void()> callback_;
};
