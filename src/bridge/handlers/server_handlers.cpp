// IClientIvpDataEndpoint: what the server says of itself and of the session.

#include "bridge/handlers/data_endpoint.h"
#include "bridge/ivp_manager.h"
#include "bridge/presence/manager.h"
#include "client/events/connection_bus_events.h"
#include "client/settings/client_config.h"
#include "client/task/client_task.h"
#include "datalink/ivp_data_connection.h"

void IClientIvpDataEndpoint::OnReceiveAuthentication(DataToken token, const Presence::ServerKey& key,
                                                     std::uint64_t address) {
    const auto task = TaskOf(token, 4, "OnReceiveAuthentication", ",", key, ", uIVPAddress=", address);
    if (!task) return;
    BRIDGE_LOG(16, "OnReceiveAuthentication() conToken=" << token << "," << key);

    BRIDGE_LOG(8, "OnReceiveAuthentication() IVP connection: sending CLIENTSTATUS_ONLINE");
    if (task->GetConnectionType() != IClientCommandIF::ConnectionType_User) {
        const auto& config = *IClientConfig::Instance();
        SetClientMaster(token, static_cast<int>(config.GetMasterUserId()),
                        "type=1;dname=" + config.GetMasterUserName() + ";");
    }
    manager_.UpdateOnlineStatus(*task);
    task->SetDataConnectionAuthenticated();

    if (LogOwnUserIn(*task, key, IVPAddress{address})) {
        PostBusEvent(CAuthenticateConnectionEvent{task->GetTaskId(), {key, address}});
        return;
    }
    BRIDGE_LOG(2, "OnReceiveAuthentication() failed to login participant in local presence - disconnecting");
    if (!manager_.Disconnect(task->GetIvpToken(), ""))
        BRIDGE_LOG(2, "OnReceiveAuthentication() Disconnect unsuccessful!");
}

bool IClientIvpDataEndpoint::LogOwnUserIn(const IClientTask& task, Presence::ServerKey server, IVPAddress address) {
    const auto connection =
        std::dynamic_pointer_cast<IvpDataConnection>(LookupConnection(task.GetDataConnectionToken()));
    if (!connection) return false;

    auto& presence = *IClient::Manager::Instance();
    auto router = address & IVPAddress::RouterMask;
    if (!presence.GetServerFromId(server) &&
        !presence.ServerOnline(task.GetProfile().mediaServerAddress, router, "", "", server)) {
        return false;
    }
    return presence.LoginParticipant(address, connection, task);
}

void IClientIvpDataEndpoint::OnReceiveServer(DataToken token, const CVsMsgServerList::CVsServerItem& item) {
    auto address = item.Address();
    if (!TaskOf(token, 4, "OnReceiveServerUpdate", item.id, " IP:", item.ip, " IVP:", address, " name:", item.name))
        return;
    BRIDGE_LOG(16,
               "OnReceiveServerUpdate" << item.id << " IP:" << item.ip << " IVP:" << address << " name:" << item.name);
    IClient::Manager::Instance()->ServerOnline(item.ip, address, "", item.name, item.id);
}

void IClientIvpDataEndpoint::OnReceiveUpdateServerUp(DataToken token) {
    if (!TaskOf(token, 4, "OnReceiveUpdateServerUp")) return;
    BRIDGE_LOG(4, "IClientIvpManager::OnReceiveUpdateServerUp: --> posting 'ipUpdateServerUp'");
    PostBusEvent(fcEventIP{fcEventIP::ipUpdateServerUp});
}

void IClientIvpDataEndpoint::OnReceiveUpdateConfigRole(DataToken token) {
    const auto task = TaskOf(token, 2, "OnReceiveUpdateConfigRole");
    if (!task) return;
    BRIDGE_LOG(4, "OnReceiveUpdateConfigRole() conToken=" << token << " taskId=" << task->GetTaskId());
    PostBusEvent(fcEventCommandIVP{eIVPSubclass::ConfigRoleUpdated, task->GetTaskId()});
}

void IClientIvpDataEndpoint::OnReceiveRawData(DataToken token, std::span<const std::uint8_t> data) {
    const auto task = TaskOf(token, 4, "OnReceiveRawData");
    if (!task) return;
    BRIDGE_LOG(32, "IClientIvpManager::OnReceiveRawData " << data.size());
    manager_.GetCallStatistics().AddIncomingDataPacket(token, data.size());
    PostBusEvent(CRawDataEvent{task->GetTaskId(), {{data.begin(), data.end()}}});
}

void IClientIvpDataEndpoint::OnReceiveUnknownMessage(DataToken token, const CVsMessage& message) {
    if (!TaskOf(token, 4, "OnReceiveUnknownMessage")) return;
    BRIDGE_LOG_THROTTLED(2, "OnReceiveUnknownMessage() :" << static_cast<unsigned>(message.GetCommand()));
}
