#include "presence/data/server_data.h"

#include "foundation/json/serialization.h"
#include "foundation/strings.h"
#include "presence/base/json_members.h"

namespace Presence {

ServerEndpoint::ServerEndpoint(std::string_view text) : ip(text.substr(0, text.find(':'))) {
    if (ip.size() == text.size()) return;
    port = static_cast<std::uint16_t>(AsUnsigned(text.substr(ip.size() + 1), 10));
}

ServerData::ServerData(std::string_view name, std::string_view version, IVPAddress address, std::string_view endpoint)
    : fields_{.name = std::string{name}, .appVersion = std::string{version}, .address = address} {
    ServerEndpoint where{endpoint};
    fields_.ip = std::move(where.ip);
    fields_.udpPort = where.port;
}

ServerData::ServerData(ServerData& source, FcItemDataChangeDelegate& delegate) {
    Merge(source);
    delegate_ = &delegate;
}

ServerData::ServerData(const JSONValue& object, const JSONSerialization& js) : FcItemData(object, js) {
    if (valid_) Deserialize(object, js);
}

void ServerData::Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const {
    InternalSerialize(object, allocator);
    MemberWriter members{object, allocator};
    members.Text("name", fields_.name)
        .Text("appVersion", fields_.appVersion)
        .Address("ivp", fields_.address)
        .Text("ip", fields_.ip)
        .Unsigned("udpPort", fields_.udpPort);
    fields_.keyValues.Serialize(members.Object("kvp"), allocator);
}

bool ServerData::Deserialize(const JSONValue& object, const JSONSerialization& js) {
    fields_.address = {};
    valid_ = js.ExtractString(object, "name", fields_.name, kRequired) &&
             js.ExtractString(object, "appVersion", fields_.appVersion, kRequired) &&
             ExtractAddress(js, object, "ivp", fields_.address) &&
             js.ExtractString(object, "ip", fields_.ip, kRequired) &&
             js.ExtractUint32(object, "udpPort", fields_.udpPort, kRequired);
    fields_.keyValues.DeserializeFromRecord(object);
    return valid_;
}

}  // namespace Presence
