#include "presence/data/conference_data.h"

#include "foundation/json/serialization.h"
#include "presence/base/json_members.h"

namespace Presence {

ConferenceData::ConferenceData(ConferenceData& source, FcItemDataChangeDelegate& delegate) {
    Merge(source);
    delegate_ = &delegate;
}

ConferenceData::ConferenceData(const JSONValue& object, const JSONSerialization& js) : FcItemData(object, js) {
    if (valid_) Deserialize(object, js);
}

void ConferenceData::Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const {
    InternalSerialize(object, allocator);
    MemberWriter{object, allocator}.Text("name", name_);
}

bool ConferenceData::Deserialize(const JSONValue& object, const JSONSerialization& js) {
    valid_ = js.ExtractString(object, "name", name_, kRequired);
    return valid_;
}

}  // namespace Presence
