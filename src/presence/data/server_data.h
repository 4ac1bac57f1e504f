/*
 * Holds the record behind a server item as one block of values: name, version, IVP address, IP
 * endpoint and free key-value pairs. Getters read straight from that block, setters pass a field
 * and its new value through Store, and Merge hands two whole blocks to Exchange. The getters take
 * no lock, so whoever shares a record between threads has to guard it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "presence/base/item_data.h"
#include "presence/base/key_values.h"
#include "presence/types/ivp_address.h"

namespace Presence {

/// Where a server listens.
struct ServerEndpoint {
    static constexpr std::uint16_t kDefaultPort = 6001;

    /// From "address" or "address:port". A port that is no number reads as 0.
    explicit ServerEndpoint(std::string_view text);

    std::string ip;
    // Text without a port keeps this 6001, which tells an omitted port from an unreadable one,
    // read as 0.
    std::uint16_t port = kDefaultPort;
};

/// What the session protocol reports about a server.
class ServerData : public FcItemData {
public:
    static constexpr std::string_view kTypeName = "Server";

    /// `endpoint` is read as a ServerEndpoint.
    ServerData(std::string_view name, std::string_view version, IVPAddress address, std::string_view endpoint);
    ServerData(ServerData& source, FcItemDataChangeDelegate& delegate);
    ServerData(const JSONValue& object, const JSONSerialization& js);

    const std::string& GetName() const { return fields_.name; }
    const std::string& GetVersion() const { return fields_.appVersion; }
    IVPAddress GetIVPAddress() const { return fields_.address; }
    const std::string& GetIPAddress() const { return fields_.ip; }
    // The record holds 32 bits and the cast keeps the low 16: 65535 reads back unchanged, 65537
    // would read as 1.
    std::uint16_t GetUdpPort() const { return static_cast<std::uint16_t>(fields_.udpPort); }
    std::string GetKeyValue(std::string_view key) const { return fields_.keyValues.GetString(key); }
    std::string GetKeyValues() const { return fields_.keyValues.AsString(); }

    void SetName(std::string_view name) { Store(fields_.name, name); }
    void SetVersion(std::string_view version) { Store(fields_.appVersion, version); }
    void SetIVPAddress(IVPAddress address) { Store(fields_.address, address); }
    void SetIPAddress(std::string_view ip) { Store(fields_.ip, ip); }
    void SetUdpPort(std::uint16_t port) { Store(fields_.udpPort, port); }
    void SetKeyValue(const std::string& key, std::string_view value) { Store(fields_.keyValues[key], value); }

    bool Merge(ServerData& update) { return Exchange(update, fields_, update.fields_); }
    void Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const;
    bool Deserialize(const JSONValue& object, const JSONSerialization& js);

private:
    // Merge passes this struct whole, so a member added here needs no change there.
    struct Fields {
        std::string name;
        std::string appVersion;
        IVPAddress address = IVPAddress::LoopbackAddress;
        std::string ip;
        // Starts at 0, not at the 6001 of ServerEndpoint.
        std::uint32_t udpPort = 0;
        FCKeyValues keyValues;
    };

    Fields fields_;
};

}  // namespace Presence
