/*
 * Takes each registration from Waiting through Registered and Leaving to Gone, all under one lock.
 * Add and Remove begin a change, and Settle carries it on and discards finished entries. Close
 * ends all of them and turns later calls into no-ops.
 */
#include "calls/audio_registry.h"

#include "foundation/log.h"
#include "media/driver/audio_driver_manager.h"

void AudioRegistry::Add(ConnectionToken token, std::shared_ptr<direct_ap_> processor) {
    const std::lock_guard lock{mutex_};
    if (closed_) return;
    for (auto& entry : entries_) {
        if (entry.token == token) BeginToLeave(entry);
    }
    entries_.push_back({token, std::move(processor)});
}

void AudioRegistry::Remove(const direct_ap_& processor) {
    const std::lock_guard lock{mutex_};
    if (closed_) return;
    for (auto& entry : entries_) {
        if (entry.processor.get() == &processor) BeginToLeave(entry);
    }
}

bool AudioRegistry::Settle(ConnectionToken token) {
    const std::lock_guard lock{mutex_};
    if (closed_) return true;
    bool settled = true;
    for (auto& entry : entries_) {
        // Once an older entry is still leaving, newer ones with its token are passed over. With A
        // leaving and B waiting, Settle returns false until A is gone, and that same call
        // registers B.
        if (entry.token != token || !settled) continue;
        Advance(entry);
        settled = entry.stage != Stage::Leaving;
    }
    entries_.remove_if([](const Entry& entry) { return entry.stage == Stage::Gone; });
    return settled;
}

void AudioRegistry::Close() {
    const std::lock_guard lock{mutex_};
    closed_ = true;
    for (auto& entry : entries_) {
        BeginToLeave(entry);
        // Tried once only. The entries stay in the list, so their processors live as long as the
        // registry.
        Advance(entry);
    }
}

void AudioRegistry::BeginToLeave(Entry& entry) {
    // Never registered, so there is nothing to undo with the driver manager.
    if (entry.stage == Stage::Waiting) entry.stage = Stage::Gone;
    if (entry.stage != Stage::Registered) return;
    const bool known = driverManager_.InitDeregisterIvpConnection(entry.token, 0);
    if (!known) FC_LOG(4, "General", "Dtor() Failed to Deregister connection from AudioDriverManager !!");
    entry.stage = known ? Stage::Leaving : Stage::Gone;
}

void AudioRegistry::Advance(Entry& entry) {
    if (entry.stage == Stage::Leaving && driverManager_.FinishDeregisterIvpConnection(entry.token)) {
        entry.stage = Stage::Gone;
    } else if (entry.stage == Stage::Waiting) {
        const bool taken = driverManager_.RegisterIvpConnection(entry.token, entry.processor.get(), 0, nullptr);
        if (!taken) FC_LOG(4, "General", "Initialize() Failed to register connection with AudioDriverManager !!");
        entry.stage = taken ? Stage::Registered : Stage::Gone;
    }
}
