#include "presence/data/participant_data.h"

#include "foundation/json/serialization.h"
#include "presence/base/json_members.h"

namespace Presence {

ParticipantData::ParticipantData(std::string_view name, std::string_view displayName, IVPAddress address,
                                 clientstatus_t status, eVoxStatus_t vox)
    : fields_{.name = std::string{name},
              .displayName = std::string{displayName},
              .address = address,
              .status = status,
              .signals = {.vox = vox}} {}

ParticipantData::ParticipantData(ParticipantData& source, FcItemDataChangeDelegate& delegate) {
    Merge(source);
    delegate_ = &delegate;
}

ParticipantData::ParticipantData(const JSONValue& object, const JSONSerialization& js) : FcItemData(object, js) {
    if (valid_) Deserialize(object, js);
}

bool ParticipantData::Merge(ParticipantData& update) {
    if (!Exchange(update, fields_, update.fields_)) return false;
    update.fields_.signals = fields_.signals;
    return true;
}

void ParticipantData::Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const {
    InternalSerialize(object, allocator);
    MemberWriter members{object, allocator};
    members.Text("name", fields_.name)
        .Text("dname", fields_.displayName)
        .Address("ivp", fields_.address)
        .Unsigned("status", NumberOf(fields_.status));
    if (fields_.potentiallyOffline) members.Bool("po", true);
    members.Unsigned("role", fields_.role.id);
    fields_.keyValues.Serialize(members.Object("kvp"), allocator);

    const Signals& signals = fields_.signals;
    members.Unsigned("vox", NumberOf(signals.vox)).Unsigned("events", signals.events);
    if (signals.external != ExternalConnectionStatus::Unknown) {
        members.Signed("ecs", static_cast<std::int32_t>(signals.external));
    }
}

bool ParticipantData::Deserialize(const JSONValue& object, const JSONSerialization& js) {
    fields_.address = {};
    valid_ = js.ExtractString(object, "name", fields_.name, kRequired) &&
             js.ExtractString(object, "dname", fields_.displayName, kRequired) &&
             ExtractAddress(js, object, "ivp", fields_.address) &&
             ExtractOrZero(js, object, "status", fields_.status, kRequired);

    // These two are missed when absent, but the record stands without them.
    ExtractOrZero(js, object, "vox", fields_.signals.vox, kRequired);
    ExtractOrZero(js, object, "events", fields_.signals.events, kRequired);

    ExtractOrZero(js, object, "ecs", fields_.signals.external, kOptional);
    fields_.potentiallyOffline = false;
    js.ExtractBool(object, "po", fields_.potentiallyOffline, kOptional);
    ExtractOrZero(js, object, "role", fields_.role.id, kOptional);
    fields_.keyValues.DeserializeFromRecord(object);
    return valid_;
}

}  // namespace Presence
