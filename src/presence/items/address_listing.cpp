/*
 * Keeps one process-wide multimap from IVP address to participant key, with a mutex around each
 * access. An AddressListing owns one entry through its iterator: the constructor emplaces it,
 * MoveTo gives it another key and the destructor erases it.
 */
#include "presence/items/address_listing.h"

#include <algorithm>
#include <mutex>

namespace Presence {
namespace {

struct Directory {
    std::mutex mutex;
    std::multimap<IVPAddress, ParticipantKey> entries;
};

Directory& TheDirectory() {
    // Never destroyed: participants may outlive any static object at process exit.
    static auto* const directory = new Directory;
    return *directory;
}

}  // namespace

AddressListing::AddressListing(IVPAddress address, ParticipantKey key) {
    auto& directory = TheDirectory();
    std::lock_guard lock{directory.mutex};
    entry_ = directory.entries.emplace(address, key);
}

AddressListing::~AddressListing() {
    auto& directory = TheDirectory();
    std::lock_guard lock{directory.mutex};
    directory.entries.erase(entry_);
}

void AddressListing::MoveTo(IVPAddress address) {
    auto& directory = TheDirectory();
    std::lock_guard lock{directory.mutex};
    // A key can only be changed while its node is out of the map. The iterators that other
    // listings hold stay valid; this one must be renewed from the insertion.
    auto entry = directory.entries.extract(entry_);
    entry.key() = address;
    entry_ = directory.entries.insert(std::move(entry));
}

std::vector<ParticipantKey> AddressListing::KeysAt(IVPAddress address) {
    auto& directory = TheDirectory();
    std::lock_guard lock{directory.mutex};
    std::vector<ParticipantKey> keys;
    for (auto [entry, end] = directory.entries.equal_range(address); entry != end; ++entry)
        keys.push_back(entry->second);
    // Entries with equal addresses come in order of insertion, not of key.
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace Presence
