#pragma once

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "foundation/json/json_fwd.h"
#include "presence/base/item_data.h"

/// Produces an item's JSON form on demand.
class JSONSerializer {
public:
    JSONSerializer() = default;
    JSONSerializer(const JSONSerializer&) = delete;
    JSONSerializer& operator=(const JSONSerializer&) = delete;
    virtual ~JSONSerializer() = default;

    virtual void Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const = 0;
};

/// The base of every presence item: a fixed key `K` and a versioned record `D`. Items are owned by std::shared_ptr.
///
/// Any thread. All items of one type share one lock, and no other lock of the model is taken while it is held.
/// Every hook but OnDataChanged runs after it has been released.
template <class K, class D>
class FcItem {
public:
    using Key = K;
    using Data = D;

    FcItem(const FcItem&) = delete;
    FcItem& operator=(const FcItem&) = delete;
    virtual ~FcItem() = default;

    const K& GetKey() const { return key_; }
    std::uint32_t GetDataVersion() const { return Read(&D::GetDataVersion); }
    bool operator==(const FcItem& other) const { return key_ == other.key_; }

    static std::shared_mutex& GetItemLock() { return s_lock; }
    static constexpr std::string_view GetTypeName() { return D::kTypeName; }
    static const JSONSerialization& GetJsonSerialization();

    /// Applies an update unless it is late, and calls the hooks of what changed. Leaves the old contents in `update`.
    virtual bool Merge(D& update) = 0;

    /// Lets the next update apply whatever its version.
    void PrepareForOwnershipTransfert();

    void SerializeKey(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const;

    /// Adds the key's and the record's members to `object`.
    void SerializeWithoutType(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const;

    /// Adds one member, named by the type, that holds them.
    void Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator, bool keyOnly) const;

    /// Merges the record in `object`. False, and nothing changed, when that is incomplete.
    bool Deserialize(const JSONValue& object);

    static bool ExtractKey(const JSONValue& object, K& key);

protected:
    /// Takes over the contents of `data`.
    FcItem(const K& key, D& data) : key_(key), data_(data, delegate_) {}

    /// A setter changed the record. Runs under the type's lock, so it must use `serializer` and not the getters.
    virtual void OnDataChanged(JSONSerializer& /*serializer*/) {}

    /// A copy of what `get` yields from the record.
    template <class Getter>
    auto Read(Getter get) const {
        std::shared_lock lock{s_lock};
        return std::invoke(get, data_);
    }

    /// What `change` yields after working on the record.
    template <class Change>
    auto Modify(Change change) {
        std::unique_lock lock{s_lock};
        return change(data_);
    }

    /// The record's own Merge, which calls no hook.
    bool MergeData(D& update) {
        return Modify([&](D& data) { return data.Merge(update); });
    }

    /// Stores `value` in the record if it differs from what is there, and says whether it did.
    template <class Getter, class Setter, class Value>
    bool Write(Getter get, Setter set, const Value& value) {
        return Modify([&](D& data) {
            if (std::invoke(get, data) == value) return false;
            std::invoke(set, data, value);
            return true;
        });
    }

    /// Write for a record's free properties.
    template <class Record = D>
    bool WriteKeyValue(const std::string& key, std::string_view value) {
        return Modify([&](Record& data) {
            if (data.GetKeyValue(key) == value) return false;
            data.SetKeyValue(key, value);
            return true;
        });
    }

    /// Read for a member of the item that lies outside the record but under the same lock.
    template <class Field>
    static Field ReadField(const Field& field) {
        std::shared_lock lock{s_lock};
        return field;
    }

    /// Stores such a member and returns its old value, which is therefore released outside the lock.
    template <class Field>
    static Field ExchangeField(Field& field, Field value) {
        std::unique_lock lock{s_lock};
        return std::exchange(field, std::move(value));
    }

private:
    class DataChangeDelegate final : public FcItemDataChangeDelegate {
    public:
        explicit DataChangeDelegate(FcItem& item) : item_(item) {}
        void OnDataChanged() override;

    private:
        FcItem& item_;
    };

    class ItemSerializer;

    static inline std::shared_mutex s_lock;

    DataChangeDelegate delegate_{*this};
    const K key_;
    D data_;
};
