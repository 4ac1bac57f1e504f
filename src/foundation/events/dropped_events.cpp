#include "foundation/events/dropped_events.h"

#include <sstream>
#include <utility>

#include "foundation/log.h"

void DroppedEvents::SetCallback(std::function<void()> callback) {
    const std::lock_guard lock{mutex_};
    callback_ = std::move(callback);
}

void DroppedEvents::OnQueued() {
    std::unique_lock lock{mutex_};
    if (Report_nolock()) CallBack(lock);
}

void DroppedEvents::OnDropped(eEventClass eventClass, int key, bool urgent, SteadyClock::time_point created) {
    std::unique_lock lock{mutex_};
    if (windowStart_ && created >= *windowStart_ && created - *windowStart_ <= std::chrono::seconds{4}) {
        ++counts_[eventClass][key];
        return;
    }

    windowStart_ = created;
    if (Report_nolock()) {
        ++counts_[eventClass][key];
    } else {
        FC_LOG(2, "eventStats", "Dropping event " << ToString(eventClass) << ", " << key << ", " << urgent);
    }
    CallBack(lock);
}

bool DroppedEvents::Report_nolock() {
    if (counts_.empty()) return false;
    std::ostringstream report;
    for (const auto& [eventClass, byKey] : counts_) {
        report << "\nDropping events " << ToString(eventClass) << ":  ";
        const char* separator = "";
        for (const auto& [key, count] : byKey) {
            report << std::exchange(separator, ", ") << "(" << key << ":" << count << ")";
        }
    }
    FC_LOG(2, "eventStats", report.str());
    counts_.clear();
    return true;
}

void DroppedEvents::CallBack(std::unique_lock<std::mutex>& lock) {
    const auto callback = callback_;
    lock.unlock();
    if (callback) callback();
}
