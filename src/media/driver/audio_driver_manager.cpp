/*
 * Keeps calls in a vector of owning pointers and finds them by a linear search for the token. The
 * manager builds an entry and the list takes it only if its token is new, so a lookup has at most
 * one match. Growth and removal move the pointers, not the entries.
 */
#include "media/driver/audio_driver_manager.h"

#include <algorithm>
#include <utility>

namespace {

template <typename Entries>
auto FindEntry(Entries& entries, ConnectionToken token) {
    return std::find_if(entries.begin(), entries.end(), [token](const auto& entry) { return entry->token == token; });
}

}  // namespace

IVPConnectionEntry::IVPConnectionEntry(ConnectionToken callToken, direct_ap_* callProcessor, int callChannel,
                                       void* callUserData)
    : token{callToken},
      processor{callToken != 0 ? callProcessor : nullptr},
      channel{callToken != 0 ? callChannel : -1},
      userData{callToken != 0 ? callUserData : nullptr},
      removable{callToken == 0} {}

bool IVPConnectionEntryList::AddConnectionEntry(std::unique_ptr<IVPConnectionEntry> entry) {
    if (!entry || GetConnectionEntry(entry->token)) return false;
    entries_.push_back(std::move(entry));
    return true;
}

std::unique_ptr<IVPConnectionEntry> IVPConnectionEntryList::RemoveConnectionEntry(ConnectionToken token) {
    const auto found = FindEntry(entries_, token);
    if (found == entries_.end()) return nullptr;
    // Ownership leaves the slot first, since erasing it would otherwise destroy the entry.
    auto entry = std::move(*found);
    entries_.erase(found);
    return entry;
}

IVPConnectionEntry* IVPConnectionEntryList::GetConnectionEntry(ConnectionToken token) const {
    const auto found = FindEntry(entries_, token);
    return found == entries_.end() ? nullptr : found->get();
}

bool IVPMediaAudioDriverManager::RegisterIvpConnection(ConnectionToken token, direct_ap_* processor, int channel,
                                                       void* userData) {
    // A null processor ends the expression before an entry is built.
    return processor &&
           connections_.AddConnectionEntry(std::make_unique<IVPConnectionEntry>(token, processor, channel, userData));
}

bool IVPMediaAudioDriverManager::InitDeregisterIvpConnection(ConnectionToken token, int /*channel*/) {
    // The returned owner is a temporary, so the entry dies here and pointers from
    // `GetConnectionEntry` dangle.
    return connections_.RemoveConnectionEntry(token) != nullptr;
}
