#pragma once

#include <functional>
#include <memory>

#include "presence/base/item_collection.h"
#include "presence/items/conference.h"
#include "presence/items/participant.h"
#include "presence/items/server.h"

namespace Presence {

class Manager;

/// A collection that creates items of the concrete class `Item`.
template <class Base, class Item>
class CollectionOf : public ItemCollection<Base> {
protected:
    std::shared_ptr<Base> CreateItem(const typename Base::Key& key, typename Base::Data& data) const override {
        return std::make_shared<Item>(key, data);
    }
};

template <class Base, class Item>
std::unique_ptr<ItemCollection<Base>> CreateCollectionOf(Manager& /*manager*/) {
    return std::make_unique<CollectionOf<Base, Item>>();
}

/// How a Manager gets its collections, and with them its concrete item classes. All five must be filled in.
struct Factory {
    template <class T>
    using Creator = std::function<std::unique_ptr<ItemCollection<T>>(Manager&)>;

    Creator<Server> CreateServerCollection;
    Creator<Participant> CreateParticipantCollection;
    Creator<Conference> CreateConferenceCollection;
    Creator<ParticipantConfLink> CreateParticipantConfLinkCollection;
    Creator<ConfConfLink> CreateConfConfLinkCollection;
};

}  // namespace Presence
