#include "presence/data/participant_conf_link_data.h"

#include "foundation/json/serialization.h"
#include "presence/base/json_members.h"

namespace Presence {

ParticipantConfLinkData::ParticipantConfLinkData(ParticipantConfLinkData& source, FcItemDataChangeDelegate& delegate) {
    Merge(source);
    delegate_ = &delegate;
}

ParticipantConfLinkData::ParticipantConfLinkData(const JSONValue& object, const JSONSerialization& js)
    : FcItemData(object, js) {
    if (valid_) Deserialize(object, js);
}

bool ParticipantConfLinkData::Merge(ParticipantConfLinkData& update) {
    if (!Exchange(update, fields_, update.fields_)) return false;
    update.fields_.conferenceEvents = fields_.conferenceEvents;
    return true;
}

void ParticipantConfLinkData::Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const {
    InternalSerialize(object, allocator);
    MemberWriter{object, allocator}
        .Unsigned("status", NumberOf(fields_.status))
        .Bool("call", fields_.callSet)
        .Signed("ifbDim", static_cast<std::int32_t>(fields_.ifbDimLevel))
        .Bool("rmk", fields_.rmkToggleBit)
        .Unsigned("events", fields_.conferenceEvents);
}

bool ParticipantConfLinkData::Deserialize(const JSONValue& object, const JSONSerialization& js) {
    valid_ = ExtractOrZero(js, object, "status", fields_.status, kRequired) &&
             js.ExtractBool(object, "call", fields_.callSet, kRequired) &&
             js.ExtractLong(object, "ifbDim", fields_.ifbDimLevel, kRequired) &&
             js.ExtractBool(object, "rmk", fields_.rmkToggleBit, kRequired);

    // Missed when absent, but the record stands without it.
    ExtractOrZero(js, object, "events", fields_.conferenceEvents, kRequired);
    return valid_;
}

}  // namespace Presence
