#pragma once

#include <cstdint>
#include <utility>

#include "foundation/json/json_fwd.h"

class JSONSerialization;

/// Told of each change that a setter makes to a record, on the setter's thread.
class FcItemDataChangeDelegate {
public:
    virtual ~FcItemDataChangeDelegate() = default;
    virtual void OnDataChanged() = 0;
};

/// The base of the records that hold what the servers report about an item.
/// A record does no locking: its item guards it.
class FcUnversionedItemData {
public:
    FcUnversionedItemData(const FcUnversionedItemData&) = delete;
    FcUnversionedItemData& operator=(const FcUnversionedItemData&) = delete;
    virtual ~FcUnversionedItemData() = default;

    virtual void NotifyDataChange();
    virtual void PrepareForOwnershipTransfert() {}

    /// False when the record was read from JSON that lacks a mandatory member.
    bool IsValid() const { return valid_; }

protected:
    FcUnversionedItemData() = default;

    FcItemDataChangeDelegate* delegate_ = nullptr;  ///< The owning item's; null while no item owns the record.
    bool valid_ = true;
};

/// A record with a version, by which it refuses an update that arrives late.
///
/// Every record derived from it offers the same operations:
/// - a constructor from values, at version 0;
/// - a constructor that takes over another record's contents and version, for the item that will own it;
/// - a constructor from JSON, after which IsValid tells whether the JSON was complete;
/// - setters, each call of which counts as a change, whatever the old value;
/// - Merge, which leaves the former contents in the update and notifies nobody;
/// - Serialize, which adds "dver" and its own members to an object, and Deserialize, which reads its own members.
class FcItemData : public FcUnversionedItemData {
public:
    FcItemData() = default;
    FcItemData(const JSONValue& object, const JSONSerialization& js, FcItemDataChangeDelegate* delegate = nullptr);

    /// Raises the version, then tells the delegate.
    void NotifyDataChange() override;

    /// Drops the version, so that the next update applies whatever its own.
    void PrepareForOwnershipTransfert() override { version_ = 0; }

    /// 0 means unversioned.
    std::uint32_t GetDataVersion() const { return version_; }

    /// Exchanges the versions if `update` is unversioned or newer; otherwise refuses it.
    bool Merge(FcItemData& update) { return MergeVersion(update, "General"); }

    void InternalSerialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const;

protected:
    /// The body of a record's Merge: under the version rule, exchanges its `fields` with the update's.
    template <class Fields>
    bool Exchange(FcItemData& update, Fields& fields, Fields& updateFields) {
        if (!MergeVersion(update, "Collections")) return false;
        std::swap(fields, updateFields);
        return true;
    }

    /// The body of a record's setter.
    template <class Field, class Value>
    void Store(Field& field, Value&& value) {
        field = std::forward<Value>(value);
        NotifyDataChange();
    }

private:
    bool MergeVersion(FcItemData& update, const char* logModule);

    std::uint32_t version_ = 0;
};
