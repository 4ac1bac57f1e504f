#include "presence/base/key_json.h"

#include "foundation/json/serialization.h"
#include "foundation/strings.h"
#include "presence/base/json_members.h"

namespace Presence {
namespace {

template <class Key>
concept SingleKey = requires(Key key) {
    key.id;
};

bool ExtractLinkKey(const JSONSerialization& js, const JSONValue& object, std::uint32_t& first, std::uint32_t& second) {
    std::string text;
    if (!js.ExtractString(object, "id", text, kRequired)) return false;
    const auto dash = text.find('-');
    if (dash == std::string::npos) return false;

    bool ok = false;
    first = AsUnsigned(text.substr(0, dash), 16, &ok);
    if (ok) second = AsUnsigned(text.substr(dash + 1), 16, &ok);
    return ok;
}

}  // namespace

std::string KeyText(ParticipantKey key) {
    return key.hex(0);
}

std::string KeyText(ServerKey key) {
    return key.hex(0);
}

std::string KeyText(ConferenceKey key) {
    return key.hex(0);
}

std::string KeyText(const ConferenceConfLinkKey& key) {
    return KeyText(key.conference) + '-' + KeyText(key.program);
}

std::string KeyText(const ParticipantConfLinkKey& key) {
    return KeyText(key.participant) + '-' + KeyText(key.conference);
}

template <class Key>
void Serialize(const Key& key, JSONValue& object, NorvastaMemoryPoolAllocator& allocator) {
    MemberWriter members{object, allocator};
    if constexpr (SingleKey<Key>) {
        members.Unsigned("id", key.id);
    } else {
        members.Text("id", KeyText(key));
    }
}

template <class Key>
bool Extract(const JSONSerialization& js, const JSONValue& object, Key& key) {
    if constexpr (SingleKey<Key>) {
        return js.ExtractUint32(object, "id", key.id, kRequired);
    } else {
        auto& [first, second] = key;
        return ExtractLinkKey(js, object, first.id, second.id);
    }
}

template void Serialize(const ParticipantKey&, JSONValue&, NorvastaMemoryPoolAllocator&);
template void Serialize(const ServerKey&, JSONValue&, NorvastaMemoryPoolAllocator&);
template void Serialize(const ConferenceKey&, JSONValue&, NorvastaMemoryPoolAllocator&);
template void Serialize(const ConferenceConfLinkKey&, JSONValue&, NorvastaMemoryPoolAllocator&);
template void Serialize(const ParticipantConfLinkKey&, JSONValue&, NorvastaMemoryPoolAllocator&);

template bool Extract(const JSONSerialization&, const JSONValue&, ParticipantKey&);
template bool Extract(const JSONSerialization&, const JSONValue&, ServerKey&);
template bool Extract(const JSONSerialization&, const JSONValue&, ConferenceKey&);
template bool Extract(const JSONSerialization&, const JSONValue&, ConferenceConfLinkKey&);
template bool Extract(const JSONSerialization&, const JSONValue&, ParticipantConfLinkKey&);

}  // namespace Presence
