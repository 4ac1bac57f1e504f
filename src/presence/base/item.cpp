/*
 * Guards an item's record with the lock its whole type shares, and converts key and record to and
 * from JSON. The lock is taken for the record alone, because the key is const. Input is first
 * parsed into a separate record, which the virtual Merge then applies. A change reported by the
 * record goes through DataChangeDelegate to the item's OnDataChanged hook with the lock still
 * held, so that path has a serializer of its own that takes none.
 */
#include "presence/base/item.h"

#include <string>

#include "foundation/json/serialization.h"
#include "presence/base/json_members.h"
#include "presence/base/key_json.h"
#include "presence/data/conf_conf_link_data.h"
#include "presence/data/conference_data.h"
#include "presence/data/participant_conf_link_data.h"
#include "presence/data/participant_data.h"
#include "presence/data/server_data.h"

/// Serializes an item whose lock the caller holds.
template <class K, class D>
class FcItem<K, D>::ItemSerializer final : public JSONSerializer {
public:
    explicit ItemSerializer(const FcItem& item) : item_(item) {}

    void Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const override {
        auto& body = Presence::MemberWriter{object, allocator}.Object(GetTypeName());
        // Calling SerializeWithoutType here would lock s_lock, which is not recursive, a second
        // time on this thread.
        item_.SerializeKey(body, allocator);
        item_.data_.Serialize(body, allocator);
    }

private:
    const FcItem& item_;
};

template <class K, class D>
void FcItem<K, D>::DataChangeDelegate::OnDataChanged() {
    // Lives on this stack frame and refers to the item, so the hook may use it only until it
    // returns.
    ItemSerializer serializer{item_};
    item_.OnDataChanged(serializer);
}

template <class K, class D>
const JSONSerialization& FcItem<K, D>::GetJsonSerialization() {
    static const JSONSerialization s_js{std::string{GetTypeName()}};
    return s_js;
}

template <class K, class D>
void FcItem<K, D>::PrepareForOwnershipTransfert() {
    std::unique_lock lock{s_lock};
    data_.PrepareForOwnershipTransfert();
}

template <class K, class D>
void FcItem<K, D>::SerializeKey(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const {
    Presence::Serialize(key_, object, allocator);
}

template <class K, class D>
void FcItem<K, D>::SerializeWithoutType(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const {
    SerializeKey(object, allocator);
    std::shared_lock lock{s_lock};
    data_.Serialize(object, allocator);
}

template <class K, class D>
void FcItem<K, D>::Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator, bool keyOnly) const {
    auto& body = Presence::MemberWriter{object, allocator}.Object(GetTypeName());
    if (keyOnly) {
        SerializeKey(body, allocator);
    } else {
        SerializeWithoutType(body, allocator);
    }
}

template <class K, class D>
bool FcItem<K, D>::Deserialize(const JSONValue& object) {
    D update{object, GetJsonSerialization()};
    if (!update.IsValid()) return false;
    // Merge's result is dropped: true means that the record was complete, even if Merge turned it
    // down as late.
    Merge(update);
    return true;
}

template <class K, class D>
bool FcItem<K, D>::ExtractKey(const JSONValue& object, K& key) {
    return Presence::Extract(GetJsonSerialization(), object, key);
}

// The member templates are defined in this source, so another key and record pair has to be listed
// here to link.
template class FcItem<Presence::ConferenceKey, Presence::ConferenceData>;
template class FcItem<Presence::ConferenceConfLinkKey, Presence::ConferenceConfLinkData>;
template class FcItem<Presence::ParticipantKey, Presence::ParticipantData>;
template class FcItem<Presence::ParticipantConfLinkKey, Presence::ParticipantConfLinkData>;
template class FcItem<Presence::ServerKey, Presence::ServerData>;
