/*
 * Keeps shared items in a map ordered by key and reports changes through virtual hooks, which by
 * default notify one listener per item type. A changing operation holds writerMutex_ from its
 * checks to its last map access, and takes mapMutex_ exclusively just for the edit itself. It can
 * therefore read the map under writerMutex_ alone, while pure readers share mapMutex_. Hooks run
 * after both locks are released, except in iterateRemoveCollection, which calls its hook under
 * writerMutex_. Creation passes through CreateChecked, and the caller's writer lock is handed down
 * so that it can be released just before the hooks.
 */
#include "presence/base/item_collection.h"

#include <type_traits>

#include "foundation/json/json.h"
#include "foundation/log.h"
#include "presence/base/bounded_wait.h"
#include "presence/items/conference.h"
#include "presence/items/participant.h"
#include "presence/items/server.h"

namespace {

constexpr const char* kModule = "Collections";

// Only conference keys can be permanent; for the other key types the test is compiled out and the
// answer is false.
template <class Key>
bool IsPermanent(const Key& key) {
    if constexpr (std::is_same_v<Key, Presence::ConferenceKey>) return Presence::Conference::IsPermanent(key);
    return false;
}

// Logs a failed condition and returns it, so callers can refuse the operation in the same
// expression. Nothing is thrown.
bool Require(bool holds, const char* condition) {
    if (!holds) FC_LOG(2, kModule, "Operation refused, it requires " << condition);
    return holds;
}

}  // namespace

template <class T>
auto ItemCollection<T>::Add(const Key& key, Data& data) -> Pointer {
    WriterLock writer{writerMutex_};
    if (RefuseIfClosed()) return nullptr;
    if (auto item = Stored(key)) return item;
    return CreateAndStore(key, data, writer);
}

template <class T>
auto ItemCollection<T>::AddOrUpdate(const Key& key, Data& data) -> Pointer {
    WriterLock writer{writerMutex_};
    if (RefuseIfClosed()) return nullptr;
    auto item = Stored(key);
    if (!item) return CreateAndStore(key, data, writer);

    // Runs without mapMutex_, so hooks of the merged item can still look things up here. The
    // result is ignored: OnModifyItem follows even when the update was late.
    item->Merge(data);
    // writerMutex_ is not recursive, so a hook that changes this collection would block on it if
    // it were still held.
    writer.unlock();
    OnModifyItem(eCollectionChanged::Modified, item);
    return item;
}

template <class T>
bool ItemCollection<T>::Add(const Pointer& item, bool replace) {
    Pointer stale;  // Released after the locks.
    WriterLock writer{writerMutex_};
    // The null test has to come before GetKey below. Closed collections are refused first.
    if (RefuseIfClosed() || !Require(item != nullptr, "item != nullptr")) return false;

    const Key& key = item->GetKey();
    stale = Stored(key);
    if (stale && !replace) {
        FC_LOG(2, kModule, "Object already in list!!!!" << key);
        return false;
    }
    if (stale) FC_LOG(4, kModule, "ItemCollection<item>::AddOrUpdate replacing stale entry" << key);
    {
        std::unique_lock lock{mapMutex_};
        items_[key] = item;
    }
    // Reading the size without mapMutex_ is fine here, since writerMutex_ keeps other writers from
    // changing the map.
    FC_LOG(16, kModule, "ItemCollection<item>::AddOrUpdate(const FCSharedPtr<item>&) size=" << items_.size());
    return true;
}

template <class T>
auto ItemCollection<T>::Move(const Key& newKey, const Key& oldKey) -> Pointer {
    WriterLock writer{writerMutex_};
    const auto old = ItemToMove(newKey, oldKey);
    if (!old) return nullptr;

    // The record is copied by way of JSON so that its version can be replaced before the new Data
    // is built: a record at version 57 arrives in the new item at version 1.
    JSONDocument record{rapidjson::kObjectType};
    old->SerializeWithoutType(record, record.GetAllocator());
    record.FindMember("dver")->value.SetUint(1);
    Data data{record, T::GetJsonSerialization()};
    return Replace(old, newKey, data, writer);
}

template <class T>
auto ItemCollection<T>::Move(const Key& newKey, const Key& oldKey, Data& data) -> Pointer {
    WriterLock writer{writerMutex_};
    const auto old = ItemToMove(newKey, oldKey);
    return old ? Replace(old, newKey, data, writer) : nullptr;
}

template <class T>
bool ItemCollection<T>::Remove(const Pointer& item, bool force) {
    if (!item) return false;
    WriterLock writer{writerMutex_};
    // The lookup is by key, so the stored object may be a different one from `item`. The hook
    // below receives the caller's `item`.
    const auto stored = Stored(item->GetKey());
    if (!stored) return false;
    if (!force && IsPermanent(item->GetKey())) {
        stored->PrepareForOwnershipTransfert();
        return false;
    }

    Erase(item->GetKey());
    FC_LOG(16, kModule, "ItemCollection<item>::Remove(const FCSharedPtr<item>&) size=" << items_.size());
    writer.unlock();
    OnRemoveItem(eCollectionChanged::Removed, item);
    return true;
}

template <class T>
void ItemCollection<T>::RemoveAll(bool close) {
    RemoveAll(nullptr, close);
}

template <class T>
void ItemCollection<T>::RemoveAll(const CollectionIteratorDelegate<T>& cleanUp, bool close) {
    Map removed;
    {
        WriterLock writer{writerMutex_};
        std::unique_lock lock{mapMutex_};
        // Set in both directions: passing false reopens a collection that was closed earlier.
        closed_ = close;
        removed.swap(items_);
    }
    FC_LOG(16, kModule, "ItemCollection<item>::RemoveAll() size=0");
    for (const auto& [key, item] : removed) {
        // The one-argument overload passes an empty function, which is skipped here. What cleanUp
        // returns has no effect.
        if (cleanUp) cleanUp(item);
        OnDeleteItem(eCollectionChanged::Deleted, item);
    }
}

template <class T>
void ItemCollection<T>::RemoveAllExceptKey(const Key& key) {
    Map removed;
    {
        WriterLock writer{writerMutex_};
        std::unique_lock lock{mapMutex_};
        removed.swap(items_);
        // With keys 1, 2 and 3 and `key` 2, the map gets 2 back and 1 and 3 are left for the hook.
        // An absent key yields an empty node, whose insertion does nothing. Swap and reinsertion
        // share one lock, so readers never see the gap.
        items_.insert(removed.extract(key));
    }
    for (const auto& entry : removed) OnDeleteItem(eCollectionChanged::Deleted, entry.second);
}

template <class T>
void ItemCollection<T>::iterateRemoveCollection(const CollectionIteratorDelegate<T>& shouldRemove) {
    WriterLock writer{writerMutex_};
    // Walks a copy, because Erase below would invalidate an iterator into the map at the erased
    // entry.
    for (const auto& item : StoredItems()) {
        // Permanent items are tested first, so shouldRemove is not asked about them.
        if (IsPermanent(item->GetKey()) || !shouldRemove(item)) {
            item->PrepareForOwnershipTransfert();
            continue;
        }
        // Called before the erase, unlike in Remove, so a lookup from the hook still finds the
        // item.
        OnRemoveItem(eCollectionChanged::Removed, item);
        Erase(item->GetKey());
        FC_LOG(16, kModule,
               "ItemCollection<item>::iterateRemoveCollection(CollectionIteratorDelegate&) size=" << items_.size());
    }
}

template <class T>
auto ItemCollection<T>::pop_front() -> Pointer {
    WriterLock writer{writerMutex_};
    // Calls no hook, and works on a closed collection too.
    return items_.empty() ? nullptr : Erase(items_.begin()->first).mapped();
}

template <class T>
void ItemCollection<T>::iterateCollection(const CollectionIteratorDelegate<T>& visit) const {
    std::shared_lock lock{mapMutex_};
    for (const auto& entry : items_) {
        if (!visit(entry.second)) return;
    }
}

template <class T>
auto ItemCollection<T>::FindIf(const std::function<bool(const T&)>& matches) const -> Pointer {
    Pointer found;
    iterateCollection([&](const Pointer& item) {
        if (matches(*item)) found = item;
        // Returning false ends the walk, so the match with the lowest key wins.
        return !found;
    });
    return found;
}

template <class T>
auto ItemCollection<T>::LookupById(const Key& key) const -> Pointer {
    std::shared_lock lock{mapMutex_};
    // The returned pointer shares ownership, so the item outlives a removal that follows the
    // unlock.
    return Stored(key);
}

template <class T>
std::uint32_t ItemCollection<T>::sizeHint() const {
    std::shared_lock lock{mapMutex_};
    return static_cast<std::uint32_t>(items_.size());
}

template <class T>
auto ItemCollection<T>::Snapshot() const -> std::vector<Pointer> {
    std::shared_lock lock{mapMutex_};
    return StoredItems();
}

template <class T>
auto ItemCollection<T>::Snapshot(const Key& first, const Key& last) const -> std::vector<Pointer> {
    std::vector<Pointer> items;
    std::shared_lock lock{mapMutex_};
    // Both ends are included: with keys 2, 5, 8 and 9, the range 3 to 8 starts at 5 and yields 5
    // and 8. If `first` is above `last`, the result is empty.
    for (auto entry = items_.lower_bound(first); entry != items_.end() && entry->first <= last; ++entry) {
        items.push_back(entry->second);
    }
    return items;
}

template <class T>
auto ItemCollection<T>::TrySnapshot() const -> std::optional<std::vector<Pointer>> {
    // Deferred because LockUnlessDeadlocked does the locking itself, by repeated try_lock. A
    // timeout gives nullopt, which differs from the empty vector of an empty collection.
    std::shared_lock lock{mapMutex_, std::defer_lock};
    if (!Presence::LockUnlessDeadlocked(lock)) return std::nullopt;
    return StoredItems();
}

template <class T>
bool ItemCollection<T>::RegisterDelegate(CollectionNotificationDelegate* delegate) {
    // Registering the same listener twice succeeds; a different one is refused until the first is
    // deregistered.
    if (!Require(!s_pDelegate || s_pDelegate == delegate, "s_pDelegate == __null || s_pDelegate == pDelegate")) {
        return false;
    }
    s_pDelegate = delegate;
    return true;
}

template <class T>
bool ItemCollection<T>::DeregisterDelegate(CollectionNotificationDelegate* delegate) {
    if (!Require(s_pDelegate == delegate, "s_pDelegate == pDelegate")) return false;
    s_pDelegate = nullptr;
    return true;
}

template <class T>
void ItemCollection<T>::NotifyDelegate(eCollectionChanged change, const Pointer& item) const {
    if (!suppressNotifications_ && s_pDelegate) s_pDelegate->OnCollectionChanged(change, item);
}

// Takes no lock itself, so it can be called under either mutex.
template <class T>
auto ItemCollection<T>::Stored(const Key& key) const -> Pointer {
    const auto entry = items_.find(key);
    return entry == items_.end() ? nullptr : entry->second;
}

template <class T>
auto ItemCollection<T>::StoredItems() const -> std::vector<Pointer> {
    std::vector<Pointer> items;
    items.reserve(items_.size());
    for (const auto& entry : items_) items.push_back(entry.second);
    return items;
}

template <class T>
bool ItemCollection<T>::RefuseIfClosed(const char* logText) const {
    if (closed_) FC_LOG(2, kModule, logText);
    return closed_;
}

template <class T>
auto ItemCollection<T>::CreateChecked(const Key& key, Data& data) const -> Pointer {
    if (!Require(key.IsValid(), "key.IsValid()")) return nullptr;
    // CreateItem runs under writerMutex_ alone and may return null, as LocalItemCollection's does.
    // That is logged and leaves the map untouched.
    auto item = CreateItem(key, data);
    Require(item != nullptr, "a collection that creates items");
    return item;
}

template <class T>
auto ItemCollection<T>::CreateAndStore(const Key& key, Data& data, WriterLock& writer) -> Pointer {
    auto item = CreateChecked(key, data);
    if (!item) return nullptr;
    {
        std::unique_lock lock{mapMutex_};
        items_.emplace(key, item);
    }
    // After success the caller's lock is already released; on the null return above it is still
    // held, and the caller's destructor frees it.
    writer.unlock();
    OnAddItem(eCollectionChanged::Added, item);
    return item;
}

template <class T>
auto ItemCollection<T>::ItemToMove(const Key& newKey, const Key& oldKey) const -> Pointer {
    if (RefuseIfClosed("Move: collection is closed")) return nullptr;
    // Moving a stored item onto its own key is refused as well, since newKey is then in use.
    return Require(!items_.contains(newKey), "m_list.find(newKey) == m_list.end()") ? Stored(oldKey) : nullptr;
}

template <class T>
auto ItemCollection<T>::Replace(const Pointer& old, const Key& newKey, Data& data, WriterLock& writer) -> Pointer {
    auto item = CreateChecked(newKey, data);
    if (!item) return nullptr;
    {
        // Insertion and removal share one lock, so a reader finds the item under exactly one of
        // the two keys. If creation failed above, the old item stays in place.
        std::unique_lock lock{mapMutex_};
        items_.emplace(newKey, item);
        items_.erase(old->GetKey());
    }
    writer.unlock();
    OnRemoveItem(eCollectionChanged::Removed, old);
    OnAddItem(eCollectionChanged::Added, item);
    return item;
}

template <class T>
auto ItemCollection<T>::Erase(const Key& key) -> typename Map::node_type {
    std::unique_lock lock{mapMutex_};
    // Handing the node to the caller means a last reference is dropped after mapMutex_ is
    // released. An absent key gives an empty node.
    return items_.extract(key);
}

template class ItemCollection<Presence::Conference>;
template class ItemCollection<Presence::ConfConfLink>;
template class ItemCollection<Presence::Participant>;
template class ItemCollection<Presence::ParticipantConfLink>;
template class ItemCollection<Presence::Server>;
