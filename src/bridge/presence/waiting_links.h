#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace IClient {

/// One `Payload` for each link that waits for an end. The links are found from either end without a walk, since a
/// whole roster may be waiting. `Payload::key` is a link key. No locking of its own.
template <class Payload>
class WaitingLinks {
public:
    using Key = decltype(Payload::key);

    /// The entry of `key`, which is made if need be.
    Payload& operator[](const Key& key) {
        const auto [first, second] = IdsOf(key);
        bySecondEnd_.emplace(second, first);
        auto& entry = entries_[{first, second}];
        entry.key = key;
        return entry;
    }

    void Erase(const Key& key) {
        const auto [first, second] = IdsOf(key);
        if (entries_.erase({first, second}) != 0) bySecondEnd_.erase({second, first});
    }

    // These three give copies, in key order.

    std::vector<Payload> WithFirstEnd(std::uint32_t id) const {
        std::vector<Payload> found;
        for (auto entry = entries_.lower_bound({id, 0}); entry != entries_.end() && entry->first.first == id; ++entry) {
            found.push_back(entry->second);
        }
        return found;
    }

    std::vector<Payload> WithSecondEnd(std::uint32_t id) const {
        std::vector<Payload> found;
        for (auto ids = bySecondEnd_.lower_bound({id, 0}); ids != bySecondEnd_.end() && ids->first == id; ++ids) {
            found.push_back(entries_.at({ids->second, id}));
        }
        return found;
    }

    std::vector<Key> Keys() const {
        std::vector<Key> keys;
        keys.reserve(entries_.size());
        for (const auto& entry : entries_) keys.push_back(entry.second.key);
        return keys;
    }

private:
    using Ids = std::pair<std::uint32_t, std::uint32_t>;

    static Ids IdsOf(const Key& key) {
        const auto& [first, second] = key;
        return {first.id, second.id};
    }

    std::map<Ids, Payload> entries_;
    std::set<Ids> bySecondEnd_;  ///< The same links with their ids swapped.
};

}  // namespace IClient
