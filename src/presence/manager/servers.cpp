/*
 * Registers presence servers as they come online, removes them as they go offline, and finds them
 * by key, IP text or IVP address. ServerOnline reuses a matching record or gets one from
 * AddServer, then marks it connected. The ServerOffline overloads go through TakeOffline to the
 * DeleteServer overload for the same kind of identity; that one looks the record up and hands it
 * to the shared_ptr overload, which does the removal. The records live in the collection that
 * Servers() returns, so a lookup sees what the last add or delete left there.
 */
#include "foundation/log.h"
#include "presence/manager/manager.h"

namespace Presence {
namespace {

/// What a server that reports the loopback address is registered under.
constexpr IVPAddress kFirstRouterAddress{0, 0, 1, 0};

// The type of `server` picks the DeleteServer overload. False covers both a failed lookup and a
// Remove that returned false, so a repeated offline report is harmless and only logged.
template <class Identity>
bool TakeOffline(Manager& manager, const Identity& server) {
    FC_LOG(8, "Presence", "ServerOffline( " << server << " )");
    if (manager.DeleteServer(server)) return true;
    FC_LOG(8, "Presence", "Server Not Found. Removed already?");
    return false;
}

}  // namespace

// `address` is also an output: a server that reports 0:0:0:1 is registered as 0:0:1:0, and the
// caller's variable then holds 0:0:1:0. It may have changed even when the result is false.
bool Manager::ServerOnline(std::string_view ip, IVPAddress& address, std::string_view version, std::string_view name,
                           ServerKey key) {
    FC_LOG(8, kLogModule,
           "ServerOnline( ip=" << ip << " ivp=" << address << " version=" << version << " name=" << name
                               << " key=" << key << " )");
    // Without an IP there is nothing to match, so such a report goes straight to AddServer.
    auto server = ip.empty() ? nullptr : GetServerByIp(ip);
    // The address is compared as reported, before loopback is replaced. A match leaves the
    // record's name, version and key as they were.
    if (server && server->GetIVPAddress() == address) {
        FC_LOG(8, kLogModule, "ServerOnline(): Already registered status:" << NumberOf(server->GetConnectionStatus()));
    } else {
        if (address == IVPAddress::LoopbackAddress) address = kFirstRouterAddress;
        server = AddServer(key, name, ip, address, version);
        if (!server) return false;
    }
    // Both paths end here, so a known server that had lost its connected status gets it back.
    server->SetConnectionStatus(Server::ConnectionStatus::Connected);
    return true;
}

// Returns the known record with its addresses updated, or a new one, or null when the collection
// gives none. A record found by the lookup keeps its name and version; the arguments for those
// count only on the way through AddOrUpdate.
std::shared_ptr<Server> Manager::AddServer(ServerKey key, std::string_view name, std::string_view ip,
                                           IVPAddress address, std::string_view version) {
    FC_LOG(32, kLogModule,
           "AddServer( '" << key << "', '" << name << "', '" << ip << "', '" << address << "', '" << version << " )");
    std::shared_ptr<Server> server;
    // The zero key goes on to the collection, which refuses it.
    if (!ip.empty() && key.IsValid()) {
        // The key takes precedence: if key and IP point to different records, the one with the key
        // is updated. The IP is the fallback for a server that comes back under another key.
        server = GetServerFromId(key);
        if (!server) server = GetServerByIp(ip);
    }
    if (server) {
        FC_LOG(8, kLogModule,
               "AddServer(): Server('" << key << "') already exists. Updating IVPAddress/IP to '" << address << '-'
                                       << ip << "'");
        // Only a new record splits the text into address and port: a known server takes it whole.
        server->SetIVPAddress(address);
        server->SetIPAddress(ip);
        return server;
    }

    ServerData data{name, version, address, ip};
    server = Servers().AddOrUpdate(key, data);
    if (!server) {
        FC_LOG(2, kLogModule,
               "AddServer(): Failed to instantiate new Server( " << key << ", '" << name << ", '" << ip << "', '"
                                                                 << address << "', '" << version << "' )");
        return nullptr;
    }
    // Runs only for a record that came from AddOrUpdate, and only once it exists; the early return
    // above skips it.
    DidAddServer(server);
    return server;
}

bool Manager::ServerOffline(std::string_view ip) {
    return TakeOffline(*this, ip);
}

bool Manager::ServerOffline(ServerKey key) {
    return TakeOffline(*this, key);
}

bool Manager::ServerOffline(IVPAddress address) {
    return TakeOffline(*this, address);
}

bool Manager::DeleteServer(std::string_view ip) {
    FC_LOG(32, kLogModule, "DeleteServer( ip=" << ip << " )");
    return DeleteServer(GetServerByIp(ip));
}

bool Manager::DeleteServer(ServerKey key) {
    FC_LOG(32, kLogModule, "DeleteServer(" << key << " )");
    return DeleteServer(GetServerFromId(key));
}

bool Manager::DeleteServer(IVPAddress address) {
    FC_LOG(32, kLogModule, "DeleteServer( ivpAddr=" << address << " )");
    return DeleteServer(GetServer(address));
}

// The common end of the other overloads, which may pass null when their lookup finds nothing; null
// gives false.
bool Manager::DeleteServer(const std::shared_ptr<Server>& server) {
    if (!server) {
        FC_LOG(16, kLogModule, "DeleteServer(NULL): NULL pointer to Server passed in.");
        return false;
    }
    // Has to come before Remove, so that the relationships are undone while the server is still in
    // the collection.
    server->TearDownRelationships(*this);
    return Servers().Remove(server, false);
}

std::shared_ptr<Server> Manager::GetServerFromId(ServerKey key) const {
    return Servers().LookupById(key);
}

std::shared_ptr<Server> Manager::GetServer(IVPAddress address) const {
    return Server::GetServer(Servers(), address);
}

std::shared_ptr<Server> Manager::GetServerByQvmIvp(IVPAddress qvm) const {
    return Server::GetServerByQvmIvp(Servers(), qvm);
}

std::shared_ptr<Server> Manager::GetServerByIp(std::string_view ip) const {
    return Server::GetServerByIp(Servers(), ip);
}

// True only when at least two servers are connected; a single one gives false. The predicate
// counts connected servers and accepts the second, which ends the search: with states connected,
// offline, connected the count goes 1, 1, 2 and the third server is found.
bool Manager::HasConnectedServers() const {
    int connected = 0;
    const auto isSecondConnected = [&](const Server& server) {
        return server.GetConnectionStatus() == Server::ConnectionStatus::Connected && ++connected == 2;
    };
    return Servers().FindIf(isSecondConnected) != nullptr;
}

}  // namespace Presence
