/*
 * Creates the data connection that suits a call and handles the messages about the state of that
 * link. A handler finds the task by its token, and posts a bus event that carries the task's id in
 * place of the token. A token without a task ends the handler after a log line.
 */
#include "bridge/handlers/data_endpoint.h"

#include "bridge/ivp_manager.h"
#include "client/events/bus_events.h"
#include "client/task/client_task.h"
#include "protocols/panel/panel_connection.h"
#include "protocols/session/session_connection.h"

IClientIvpDataEndpoint::IClientIvpDataEndpoint(IClientIvpManager& manager) : manager_(manager) {
    BRIDGE_LOG(64, "IClientIvpDataEndpoint::CTOR");
}

std::shared_ptr<CDataConnection> IClientIvpDataEndpoint::CreateConnection(DataToken token,
                                                                          const std::shared_ptr<IVPConnection>& call) {
    BRIDGE_LOG(16, "IClientIvpDataEndpoint::CreateConnection()");
    // The type of the call alone decides the protocol: matrix calls get the panel protocol and all
    // others the session protocol.
    if (call->GetConnectionType() == IVPConnectionType::Matrix)
        return std::make_shared<CNorvastaDataConnection>(*this, token, call);
    return std::make_shared<CSessDataConnection>(*this, token, call);
}

std::shared_ptr<IClientTask> IClientIvpDataEndpoint::FindTask(DataToken token) const {
    return manager_.GetCallList().GetTaskByDataConnectionToken(token);
}

void IClientIvpDataEndpoint::OnConnected(DataToken token) {
    const auto task = TaskOf(token, 4, "OnDataConnected");
    if (!task) return;
    BRIDGE_LOG(16, "OnDataConnected() conToken=" << token);
    // The reset is requested before the event is posted, so the panel's configuration is already
    // asked for when listeners learn of the link.
    if (IsMatrixCall(task->GetConnectionType())) SetPanelReset(token, kPanelResetKind);
    PostBusEvent(fcEventConnectionIVP{eIVPSubclass::DataConnected, task->GetTaskId()});
}

void IClientIvpDataEndpoint::OnDisconnected(DataToken token) {
    // Only logged: no event is posted and the task is left as it is.
    if (TaskOf(token, 4, "OnDataDisconnected")) BRIDGE_LOG(16, "OnDataDisconnected() conToken=" << token);
}

void IClientIvpDataEndpoint::OnKeepAliveMissed(DataToken token) {
    const auto task = TaskOf(token, 4, "IClientIvpManager::OnKeepAliveMissed");
    if (!task) return;
    BRIDGE_LOG(16, "IClientIvpManager::OnKeepAliveMissed() conToken=" << token);
    PostBusEvent(fcEventConnectionIVP{eIVPSubclass::KeepAliveMissed, task->GetTaskId()});
}

void IClientIvpDataEndpoint::OnKeepAliveRecovered(DataToken token) {
    const auto task = TaskOf(token, 4, "IClientIvpManager::OnKeepAliveRecovered");
    if (!task) return;
    BRIDGE_LOG(16, "IClientIvpManager::OnKeepAliveRecovered() conToken=" << token);
    PostBusEvent(fcEventConnectionIVP{eIVPSubclass::KeepAliveRecovered, task->GetTaskId()});
}
