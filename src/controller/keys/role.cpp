#include "controller/keys/role.h"

#include <algorithm>
#include <optional>

#include "foundation/json/json.h"
#include "foundation/log.h"
#include "foundation/strings.h"

namespace {

/// In the order of EKeyIndicator.
constexpr std::array<std::string_view, 8> kKeyTypeNames{"None", "Talk",   "Listen", "TalknListen",
                                                        "Call", "Event1", "Event2", "RMK"};

/// A member of another type, a numeric string included, gives `fallback`.
template <class T>
T MemberOr(const JSONValue& object, const char* name, T fallback) {
    const auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.template Is<T>() ? member->value.template Get<T>() : fallback;
}

std::optional<int> ReadConferenceId(const JSONValue& keyset) {
    constexpr std::string_view kMarker = "connections/";
    const auto& connections = JSONGetArray(keyset, "connections");
    const auto resource = connections.Empty() ? "" : JSONGetString(connections[0], "res");
    const auto marker = resource.find(kMarker);
    if (marker == std::string::npos) return std::nullopt;
    return static_cast<int>(AsInteger(resource.substr(marker + kMarker.size())));
}

std::optional<TVNRole::Keyset> ReadKeyset(const JSONValue& json) {
    bool hasKeys = false;
    const auto& keys = JSONGetArray(json, "keys", &hasKeys);
    const auto conferenceId = ReadConferenceId(json);
    if (!hasKeys || !conferenceId) return std::nullopt;

    TVNRole::Keyset keyset;
    keyset.conferenceId = *conferenceId;
    keyset.keysetIndex = MemberOr(json, "keysetIndex", keyset.keysetIndex);
    keyset.autoListen = MemberOr(json, "isAutoListen", keyset.autoListen);
    keyset.priority = MemberOr(json, "priority", keyset.priority);
    for (const auto& key : keys.GetArray()) {
        bool hasType = false;
        const auto type = JSONGetString(key, "type", &hasType);
        const int index = hasType ? MemberOr(key, "keyIndex", -1) : -1;
        if (index >= 0 && index < std::ssize(keyset.keys)) keyset.keys[index] = findIndicatorFromKeyType(type);
    }
    return keyset;
}

}  // namespace

void TVNRole::readFromJson(std::string_view json) {
    JSONDocument role;
    if (!JSONParse(role, json) || !role.IsObject()) return;
    keysets.clear();

    bool hasType = false;
    if (const auto type = JSONGetString(role, "type", &hasType); type != "RK-TVN") {
        if (hasType) FC_LOG(4, "Collections", "Role parsing Wrong Type is " << type);
        return;
    }
    const auto& settings = JSONGetNode(role, "settings", rapidjson::kObjectType);
    for (const auto& element : JSONGetArray(settings, "keysets").GetArray()) {
        if (const auto keyset = ReadKeyset(element)) keysets.push_back(*keyset);
    }
}

EKeyIndicator findIndicatorFromKeyType(std::string_view type) {
    const auto* found = std::ranges::find(kKeyTypeNames, type);
    return found == kKeyTypeNames.end() ? EKeyIndicator_None
                                        : static_cast<EKeyIndicator>(found - kKeyTypeNames.begin());
}
