#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "presence/base/item_data.h"
#include "presence/base/key_values.h"
#include "presence/types/config_keys.h"
#include "presence/types/enums.h"
#include "presence/types/ivp_address.h"

namespace Presence {

/// What the servers report about a participant.
class ParticipantData : public FcItemData {
public:
    static constexpr std::string_view kTypeName = "Participant";

    ParticipantData(std::string_view name, std::string_view displayName, IVPAddress address, clientstatus_t status,
                    eVoxStatus_t vox);
    ParticipantData(ParticipantData& source, FcItemDataChangeDelegate& delegate);
    ParticipantData(const JSONValue& object, const JSONSerialization& js);

    const std::string& GetName() const { return fields_.name; }
    const std::string& GetDisplayName() const { return fields_.displayName; }
    IVPAddress GetIVPAddress() const { return fields_.address; }
    clientstatus_t GetStatus() const { return fields_.status; }
    eVoxStatus_t GetVoxStatus() const { return fields_.signals.vox; }
    std::uint32_t GetParticipantEvents() const { return fields_.signals.events; }
    ExternalConnectionStatus GetExternalConnectionStatus() const { return fields_.signals.external; }
    bool IsPotentiallyOffline() const { return fields_.potentiallyOffline; }
    Config::RoleKey GetRoleKey() const { return fields_.role; }
    std::string GetKeyValue(std::string_view key) const { return fields_.keyValues.GetString(key); }
    std::string GetKeyValues() const { return fields_.keyValues.AsString(); }

    void SetName(std::string_view name) { Store(fields_.name, name); }
    void SetDisplayName(std::string_view name) { Store(fields_.displayName, name); }
    void SetIVPAddress(IVPAddress address) { Store(fields_.address, address); }
    void SetStatus(clientstatus_t status) { Store(fields_.status, status); }
    void SetVoxStatus(eVoxStatus_t vox) { Store(fields_.signals.vox, vox); }
    void SetParticipantEvents(std::uint32_t events) { Store(fields_.signals.events, events); }
    void SetExternalConnectionStatus(ExternalConnectionStatus status) { Store(fields_.signals.external, status); }
    void SetPotentiallyOffline(bool offline) { Store(fields_.potentiallyOffline, offline); }
    void SetRoleKey(Config::RoleKey role) { Store(fields_.role, role); }
    void SetKeyValue(const std::string& key, std::string_view value) { Store(fields_.keyValues[key], value); }

    /// The update keeps its vox status, events and external connection status.
    bool Merge(ParticipantData& update);
    void Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const;
    bool Deserialize(const JSONValue& object, const JSONSerialization& js);

private:
    struct Signals {
        eVoxStatus_t vox = eVoxStatus_t::Unknown;
        std::uint32_t events = 0;
        ExternalConnectionStatus external = ExternalConnectionStatus::Unknown;
    };

    struct Fields {
        std::string name;
        std::string displayName;
        IVPAddress address = IVPAddress::LoopbackAddress;
        clientstatus_t status = clientstatus_t::Unknown;
        Signals signals;
        bool potentiallyOffline = false;
        Config::RoleKey role;
        FCKeyValues keyValues;
    };

    Fields fields_;
};

}  // namespace Presence
