#pragma once

#include "foundation/log.h"
#include "presence/items/conf_conf_link.h"
#include "presence/items/server.h"

/// The items whose changes the client only logs.
namespace IClient {

class ConfConfLink final : public Presence::ConfConfLink {
public:
    using Presence::ConfConfLink::ConfConfLink;

private:
    void OnIFBDimLevelChanged() override { FC_LOG(32, "Presence", "OnIFBDimLevelChanged() called"); }
};

class Server final : public Presence::Server {
public:
    using Presence::Server::Server;
    ~Server() override { FC_LOG(16, kModule, "~Server() ipAddress=" << GetIPAddress()); }

private:
    static constexpr const char* kModule = "Collections";

    void OnNameChanged() override { FC_LOG(32, kModule, "OnNameChanged() called"); }
    void OnStatusChanged() override { FC_LOG(32, kModule, "OnStatusChanged() called"); }
    void OnIVPAddressChanged() override { FC_LOG(32, kModule, "OnIVPAddressChanged() called"); }
    void OnIPAddressChanged() override { FC_LOG(32, kModule, "OnIPAddressChanged() called"); }
    void OnPotentiallyOfflineChanged() override { FC_LOG(32, kModule, "OnPotentiallyOfflineChanged() called"); }
};

}  // namespace IClient
