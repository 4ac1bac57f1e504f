#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "foundation/log.h"

/// What the two kinds of link do alike with the items at their ends.
namespace Presence {

/// Points `end`, which `mutex` guards, at `item`. An end is set once: null or another item is refused.
template <class Item>
bool SetLinkEnd(std::shared_mutex& mutex, std::shared_ptr<Item>& end, const std::shared_ptr<Item>& item) {
    std::unique_lock lock{mutex};
    if (item && (!end || end == item)) {
        end = item;
        return true;
    }
    lock.unlock();
    FC_LOG(2, "Collections", "A link refuses " << (item ? "a second " : "a null ") << Item::GetTypeName());
    return false;
}

template <class Item>
std::string NameOfEnd(const std::shared_ptr<Item>& end, const char* missing = "(null)") {
    return end ? end->GetName() : missing;
}

}  // namespace Presence
