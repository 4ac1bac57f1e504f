#include "presence/manager/manager.h"

#include "foundation/log.h"

namespace Presence {
namespace {

// Shared by all managers in the process. It wraps to 0 after 4294967295, so compare counts for
// inequality, not order.
std::atomic<std::uint32_t> sChangeCounter = 0;

/// Empties a collection whose items hold the items that hold them.
template <class T>
void RemoveAllWithLinks(ItemCollection<T>& collection) {
    // Breaks the shared_ptr cycles first; emptying the collection alone would leave those items
    // keeping each other alive.
    for (const auto& item : collection.Snapshot()) item->RemoveAllLinks();
    collection.RemoveAll(false);
}

}  // namespace

void OnPresenceChanged() {
    ++sChangeCounter;
}

template <class T>
Manager::Slot<T>::Slot() : standIn_(std::make_unique<LocalItemCollection<T>>()) {
    standIn_->RemoveAll(true);
}

template <class T>
bool Manager::Slot<T>::Create(const Factory::Creator<T>& creator, Manager& manager) {
    // Calling an empty std::function would throw, so a missing creator is treated like one that
    // returns null.
    collection_ = creator ? creator(manager) : nullptr;
    if (!collection_) FC_LOG(2, kLogModule, "The factory creates no " << T::GetTypeName() << " collection");
    return collection_ != nullptr;
}

template <class T>
ItemCollection<T>& Manager::Slot<T>::Get(bool created) const {
    // `collection_` is touched only once `created_` is true, because CreateCollections may still
    // be assigning it on another thread.
    if (created) return *collection_;
    FC_LOG(2, kLogModule, "Operation refused, it requires m_" << T::GetTypeName() << "Collection != nullptr");
    return *standIn_;
}

Manager::Manager(Factory factory) : factory_(std::move(factory)) {}

Manager::~Manager() {
    RemoveAllItems();
}

bool Manager::CreateCollections() {
    if (created_) return true;
    // Stops at the first failure and leaves `created_` false. A later call starts again from the
    // servers and replaces the collections made before.
    created_ = servers_.Create(factory_.CreateServerCollection, *this) &&
               participants_.Create(factory_.CreateParticipantCollection, *this) &&
               conferences_.Create(factory_.CreateConferenceCollection, *this) &&
               participantConfLinks_.Create(factory_.CreateParticipantConfLinkCollection, *this) &&
               confConfLinks_.Create(factory_.CreateConfConfLinkCollection, *this);
    return created_;
}

std::uint32_t Manager::GetChangeCount() const {
    return sChangeCounter;
}

void Manager::RemoveAllItems() {
    if (!created_) return;
    RemoveAllWithLinks(Servers());
    // Links hold their ends and the ends hold them, so these are freed only once the participants
    // and conferences below drop them too.
    ParticipantConfLinks().RemoveAll(false);
    ConfConfLinks().RemoveAll(false);
    RemoveAllWithLinks(Participants());
    RemoveAllWithLinks(Conferences());
}

ItemCollection<Server>& Manager::Servers() const {
    return servers_.Get(created_);
}

ItemCollection<Participant>& Manager::Participants() const {
    return participants_.Get(created_);
}

ItemCollection<Conference>& Manager::Conferences() const {
    return conferences_.Get(created_);
}

ItemCollection<ParticipantConfLink>& Manager::ParticipantConfLinks() const {
    return participantConfLinks_.Get(created_);
}

ItemCollection<ConfConfLink>& Manager::ConfConfLinks() const {
    return confConfLinks_.Get(created_);
}

}  // namespace Presence
