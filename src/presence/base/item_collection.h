#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <vector>

enum class eCollectionChanged { Added = 0, Modified = 3, Removed = 6, Deleted = 7 };

/// Called for each item of a walk. What false means depends on the walk.
template <class T>
using CollectionIteratorDelegate = std::function<bool(const std::shared_ptr<T>&)>;

class ItemCollectionBase {
public:
    ItemCollectionBase(const ItemCollectionBase&) = delete;
    ItemCollectionBase& operator=(const ItemCollectionBase&) = delete;
    virtual ~ItemCollectionBase() = default;

    std::string_view GetName() const { return name_; }

protected:
    explicit ItemCollectionBase(std::string_view name) : name_(name) {}

private:
    std::string_view name_;
};

/// Items of type `T` in key order. Defined for the five presence item types.
///
/// Any thread. Writers exclude each other for a whole operation, but readers only while the map itself changes: so
/// CreateItem and the hooks of a merged item may read the collection, though they must not change it. The
/// collection's own hooks run with no lock held. An item type's lock may be taken under a collection's, never the
/// reverse.
///
/// An operation that would add an item fails when the collection is closed or the key is not valid.
template <class T>
class ItemCollection : public ItemCollectionBase {
public:
    using Key = typename T::Key;
    using Data = typename T::Data;
    using Pointer = std::shared_ptr<T>;

    class CollectionNotificationDelegate {
    public:
        virtual ~CollectionNotificationDelegate() = default;
        virtual void OnCollectionChanged(eCollectionChanged change, const Pointer& item) = 0;
    };

    ItemCollection() : ItemCollectionBase(T::GetTypeName()) {}

    /// Creates an item that takes over `data`, or returns the one stored under `key` untouched.
    Pointer Add(const Key& key, Data& data);

    /// Creates an item that takes over `data`, or merges `data` into the one stored under `key`.
    Pointer AddOrUpdate(const Key& key, Data& data);

    /// Stores an item that exists already. Calls no hook.
    bool Add(const Pointer& item, bool replace);

    /// Replaces the item under `oldKey` by a new one under the unused `newKey`, with a copy of its record at
    /// version 1 or else with `data`.
    Pointer Move(const Key& newKey, const Key& oldKey);
    Pointer Move(const Key& newKey, const Key& oldKey, Data& data);

    /// Erases whatever is stored under the item's key. A static conference only yields to `force`: without it, it
    /// stays and loses its version.
    bool Remove(const Pointer& item, bool force);

    /// Empties the collection and leaves it closed or open. `cleanUp` then sees each former item, with no lock held.
    void RemoveAll(bool close);
    void RemoveAll(const CollectionIteratorDelegate<T>& cleanUp, bool close);

    void RemoveAllExceptKey(const Key& key);

    /// Removes the items that `shouldRemove` picks, static conferences excepted; the others lose their version.
    /// `shouldRemove` and OnRemoveItem must not change this collection.
    void iterateRemoveCollection(const CollectionIteratorDelegate<T>& shouldRemove);

    /// Takes out the item with the lowest key; null when there is none.
    Pointer pop_front();

    /// Walks until `visit` returns false, under the lock: `visit` must not use this collection, not even to read.
    void iterateCollection(const CollectionIteratorDelegate<T>& visit) const;

    /// The first item that `matches`, which is bound by the same rule; null when there is none.
    Pointer FindIf(const std::function<bool(const T&)>& matches) const;

    Pointer LookupById(const Key& key) const;
    bool IsEmpty() const { return sizeHint() == 0; }
    std::uint32_t sizeHint() const;

    /// Copies, for work that calls hooks or changes the collection: all items, or those from `first` to `last`.
    std::vector<Pointer> Snapshot() const;
    std::vector<Pointer> Snapshot(const Key& first, const Key& last) const;

    /// Snapshot for a diagnostic dump: nothing when the collection seems deadlocked.
    std::optional<std::vector<Pointer>> TrySnapshot() const;

    /// One listener for all collections of the type. These three are for set-up and take no lock.
    static bool RegisterDelegate(CollectionNotificationDelegate* delegate);
    static bool DeregisterDelegate(CollectionNotificationDelegate* delegate);
    void SuppressNotifications(bool suppress) { suppressNotifications_ = suppress; }

protected:
    /// A new item that takes over `data`.
    virtual Pointer CreateItem(const Key& key, Data& data) const = 0;

    virtual void OnAddItem(eCollectionChanged change, const Pointer& item) const { NotifyDelegate(change, item); }
    virtual void OnModifyItem(eCollectionChanged change, const Pointer& item) const { NotifyDelegate(change, item); }
    virtual void OnRemoveItem(eCollectionChanged change, const Pointer& item) const { NotifyDelegate(change, item); }
    virtual void OnDeleteItem(eCollectionChanged change, const Pointer& item) const { NotifyDelegate(change, item); }

    void NotifyDelegate(eCollectionChanged change, const Pointer& item) const;

    /// Shared by readers. A writer takes it exclusively, after writerMutex_, to change the map.
    mutable std::shared_mutex mapMutex_;

private:
    using WriterLock = std::unique_lock<std::mutex>;
    using Map = std::map<Key, Pointer>;

    // These need one of the two locks.
    Pointer Stored(const Key& key) const;
    std::vector<Pointer> StoredItems() const;

    // These need writerMutex_.
    bool RefuseIfClosed(const char* logText = "Collection is closed") const;
    Pointer CreateChecked(const Key& key, Data& data) const;
    Pointer CreateAndStore(const Key& key, Data& data, WriterLock& writer);
    Pointer ItemToMove(const Key& newKey, const Key& oldKey) const;
    Pointer Replace(const Pointer& old, const Key& newKey, Data& data, WriterLock& writer);
    typename Map::node_type Erase(const Key& key);

    static inline CollectionNotificationDelegate* s_pDelegate = nullptr;

    std::mutex writerMutex_;
    Map items_;
    bool closed_ = false;
    bool suppressNotifications_ = false;
};

/// An item's references to related items, which the manager's collections own. It creates none.
template <class T>
class LocalItemCollection final : public ItemCollection<T> {
public:
    /// Empties and closes the collection, then has `deleteItem` delete each former item. True when all were deleted.
    bool TearDown(const CollectionIteratorDelegate<T>& deleteItem) {
        bool allDeleted = true;
        this->RemoveAll([&](const std::shared_ptr<T>& item) { return allDeleted &= deleteItem(item); }, true);
        return allDeleted;
    }

private:
    std::shared_ptr<T> CreateItem(const typename T::Key&, typename T::Data&) const override { return nullptr; }
};
