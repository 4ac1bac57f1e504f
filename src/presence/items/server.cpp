/*
 * Implements a server item: its record, its connection state and the collection of participants
 * attached to it. Record setters call their hook only when Write reports a change, and the local
 * flags do the same by comparing the value that ExchangeField returns. The static look-ups scan a
 * collection that the caller passes in. Teardown runs through an ItemOwner, which deletes the
 * participants by key, and closes the server to new ones.
 */
#include "presence/items/server.h"

#include <array>

#include "foundation/log.h"

namespace Presence {
namespace {

constexpr const char* kModule = "Collections";

}  // namespace

Server::~Server() {
    // TearDownRelationships or RemoveAllLinks is expected to have emptied the collection by now.
    // Participants that remain are only logged here, not deleted through a manager.
    if (!participants_.IsEmpty()) {
        FC_LOG(2, kModule, "~Server() ALERT: Server destruction while participants still referenced");
    }
}

std::shared_ptr<Server> Server::GetServer(const ItemCollection<Server>& servers, IVPAddress address) {
    return servers.FindIf([&](const Server& server) { return server.GetIVPAddress() == address; });
}

std::shared_ptr<Server> Server::GetServerByQvmIvp(const ItemCollection<Server>& servers, IVPAddress qvm) {
    // Only the server's address is masked. `qvm` must therefore hold no bits outside QVMMask, or
    // nothing matches.
    return servers.FindIf([&](const Server& server) { return (server.GetIVPAddress() & IVPAddress::QVMMask) == qvm; });
}

std::shared_ptr<Server> Server::GetServerByIp(const ItemCollection<Server>& servers, std::string_view ip) {
    return servers.FindIf([&](const Server& server) { return server.GetIPAddress() == ip; });
}

std::string Server::GetKeyValue(std::string_view key) const {
    return Read([&](const Data& data) { return data.GetKeyValue(key); });
}

void Server::SetName(std::string_view name) {
    if (Write(&Data::GetName, &Data::SetName, name)) OnNameChanged();
}

void Server::SetIVPAddress(IVPAddress address) {
    if (Write(&Data::GetIVPAddress, &Data::SetIVPAddress, address)) OnIVPAddressChanged();
}

void Server::SetIPAddress(std::string_view ip) {
    if (Write(&Data::GetIPAddress, &Data::SetIPAddress, ip)) OnIPAddressChanged();
}

void Server::SetKeyValue(const std::string& key, std::string_view value) {
    if (WriteKeyValue(key, value)) OnStatusChanged();
}

void Server::SetConnectionStatus(ConnectionStatus status) {
    // ExchangeField returns the previous value, so storing and comparing need no separate read
    // that another thread could get in front of.
    if (ExchangeField(connectionStatus_, status) != status) OnStatusChanged();
}

void Server::SetPotentiallyOffline(bool offline) {
    if (ExchangeField(potentiallyOffline_, offline) != offline) OnPotentiallyOfflineChanged();
}

bool Server::Merge(ServerData& update) {
    if (!MergeData(update)) return false;
    // These comparisons run after MergeData and so depend on what it leaves in `update`; they
    // cannot be moved ahead of it without changing which hooks run. A refused merge has already
    // returned and calls none.
    if (GetName() != update.GetName()) OnNameChanged();
    if (GetKeyValues() != update.GetKeyValues()) OnStatusChanged();
    return true;
}

bool Server::AddParticipant(const std::shared_ptr<Participant>& participant) {
    if (!participant) {
        FC_LOG(16, kModule, "AddParticipant(NULL)");
        return false;
    }
    FC_LOG(16, kModule, "AddParticipant( " << participant->GetKey() << " name:" << participant->GetName());
    if (participants_.Add(participant, true)) return true;
    FC_LOG(4, kModule, "m_Participants.Add() failed, collection closed");
    return false;
}

void Server::RemoveParticipant(const std::shared_ptr<Participant>& participant) {
    if (!participant) {
        FC_LOG(16, kModule, "RemoveParticipant(NULL)");
        return;
    }
    FC_LOG(16, kModule, "RemoveParticipant( " << participant->GetKey() << " )");
    participants_.Remove(participant, false);
}

std::shared_ptr<Participant> Server::GetMSParticipant() const {
    return participants_.FindIf(
        [](const auto& attached) { return attached.GetClientType() == clienttype_t::MasterStation; });
}

bool Server::TearDownRelationships(ItemOwner& manager) {
    // Set before the first deletion, so that code reached through DeleteParticipant can already
    // see IsTearingDown. No method clears the flag, so it stays set even when a participant could
    // not be deleted and the result is false.
    SetTearingDown();
    return participants_.TearDown([&](const auto& attached) { return manager.DeleteParticipant(attached->GetKey()); });
}

std::ostream& operator<<(std::ostream& out, const Server& server) {
    // Indexed by the numeric value of ConnectionStatus, so the order must match the enum: 2 prints
    // "Disconnecting". A new enumerator needs a text here, since at() throws std::out_of_range
    // beyond 3.
    static constexpr std::array kStatusTexts{"Connecting", "Connected", "Disconnecting", "Disconnected"};
    out << '[' << server.GetKey() << " name=\"" << server.GetName() << "\" ivp=" << server.GetIVPAddress()
        << " ip=" << server.GetIPAddress() << ':' << server.GetUDPPort() << " version=" << server.GetVersion()
        << " status=" << kStatusTexts.at(NumberOf(server.GetConnectionStatus()));
    if (const auto pairs = server.GetKeyValues(); pairs != "{}") out << " kvp=" << pairs;
    if (server.IsPotentiallyOffline()) out << " potentiallyOffline=true";
    return out << " ]";
}

}  // namespace Presence
