#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "presence/base/item.h"
#include "presence/base/item_collection.h"
#include "presence/data/server_data.h"
#include "presence/items/item_owner.h"
#include "presence/items/participant.h"

namespace Presence {

/// A router or management server, with the participants that are attached to it. Any thread.
///
/// A setter that changes nothing calls no hook.
class Server : public FcItem<ServerKey, ServerData>, public std::enable_shared_from_this<Server> {
public:
    enum class ConnectionStatus : std::uint32_t { Connecting = 0, Connected = 1, Disconnecting = 2, Disconnected = 3 };

    Server(const ServerKey& key, ServerData& data) : FcItem(key, data) {}
    ~Server() override;

    /// Each gives the match with the lowest key, or null.
    static std::shared_ptr<Server> GetServer(const ItemCollection<Server>& servers, IVPAddress address);
    static std::shared_ptr<Server> GetServerByQvmIvp(const ItemCollection<Server>& servers, IVPAddress qvm);
    static std::shared_ptr<Server> GetServerByIp(const ItemCollection<Server>& servers, std::string_view ip);

    std::string GetName() const { return Read(&Data::GetName); }
    std::string GetVersion() const { return Read(&Data::GetVersion); }
    IVPAddress GetIVPAddress() const { return Read(&Data::GetIVPAddress); }
    std::string GetIPAddress() const { return Read(&Data::GetIPAddress); }
    std::uint16_t GetUDPPort() const { return Read(&Data::GetUdpPort); }
    std::string GetKeyValue(std::string_view key) const;
    std::string GetKeyValues() const { return Read(&Data::GetKeyValues); }
    ConnectionStatus GetConnectionStatus() const { return ReadField(connectionStatus_); }
    bool IsPotentiallyOffline() const { return ReadField(potentiallyOffline_); }
    bool IsTearingDown() const { return ReadField(tearingDown_); }

    void SetName(std::string_view name);
    void SetVersion(std::string_view version) { Write(&Data::GetVersion, &Data::SetVersion, version); }
    void SetIVPAddress(IVPAddress address);
    void SetIPAddress(std::string_view ip);
    void SetUDPPort(std::uint16_t port) { Write(&Data::GetUdpPort, &Data::SetUdpPort, port); }
    void SetKeyValue(const std::string& key, std::string_view value);
    void SetConnectionStatus(ConnectionStatus status);
    void SetPotentiallyOffline(bool offline);
    void SetTearingDown() { ExchangeField(tearingDown_, true); }

    /// Of the hooks, only those of the name and the properties follow a merge.
    bool Merge(ServerData& update) override;

    /// Fails after TearDownRelationships.
    bool AddParticipant(const std::shared_ptr<Participant>& participant);
    void RemoveParticipant(const std::shared_ptr<Participant>& participant);

    /// The master station with the lowest key, or null.
    std::shared_ptr<Participant> GetMSParticipant() const;

    /// Has `manager` delete every participant. True when it deleted them all.
    bool TearDownRelationships(ItemOwner& manager);

    /// Lets go of every participant and calls no hook, for when the whole model is dropped.
    void RemoveAllLinks() { participants_.RemoveAll(false); }

    const ItemCollection<Participant>& Participants() const { return participants_; }

protected:
    virtual void OnNameChanged() = 0;

    /// The connection status or a property changed.
    virtual void OnStatusChanged() = 0;
    virtual void OnIVPAddressChanged() = 0;
    virtual void OnIPAddressChanged() = 0;
    virtual void OnPotentiallyOfflineChanged() = 0;

private:
    ConnectionStatus connectionStatus_ = ConnectionStatus::Disconnected;
    LocalItemCollection<Participant> participants_;
    bool tearingDown_ = false;
    bool potentiallyOffline_ = false;
};

std::ostream& operator<<(std::ostream& out, const Server& server);

}  // namespace Presence
