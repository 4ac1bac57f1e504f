#include "presence/data/conf_conf_link_data.h"

#include "foundation/json/serialization.h"
#include "presence/base/json_members.h"

namespace Presence {

ConferenceConfLinkData::ConferenceConfLinkData(ConferenceConfLinkData& source, FcItemDataChangeDelegate& delegate) {
    Merge(source);
    delegate_ = &delegate;
}

ConferenceConfLinkData::ConferenceConfLinkData(const JSONValue& object, const JSONSerialization& js)
    : FcItemData(object, js) {
    if (valid_) Deserialize(object, js);
}

void ConferenceConfLinkData::Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const {
    InternalSerialize(object, allocator);
    MemberWriter{object, allocator}.Signed("ifbDim", static_cast<std::int32_t>(ifbDimLevel_));
}

bool ConferenceConfLinkData::Deserialize(const JSONValue& object, const JSONSerialization& js) {
    valid_ = js.ExtractLong(object, "ifbDim", ifbDimLevel_, kRequired);
    return valid_;
}

}  // namespace Presence
