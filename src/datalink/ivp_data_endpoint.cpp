/*
 * Follows calls up and down, keeping one data connection for each under its local call number.
 * `OnEstablished` creates the connection and its channel, opens it and only then adds it;
 * `OnReleased` finds it again by the same number.
 */
#include "datalink/ivp_data_endpoint.h"

#include <string>

#include "calls/ivp_connection.h"
#include "foundation/log.h"

IvpDataEndpoint::~IvpDataEndpoint() {
    FC_LOG(4, "Collections", "IvpDataEndpoint: Destroyed");
}

void IvpDataEndpoint::OnEstablished(const std::shared_ptr<IVPConnection>& call) {
    const DataToken token = call->GetLocalCallNumber();
    FC_LOG(8, "Collections", "IvpDataEndpoint::OnEstablished(): token('" << token << "')");
    // A second report for the same call leaves the running link untouched.
    if (HasConnection(token)) {
        FC_LOG(4, "Collections", "IvpDataEndpoint::OnEstablished(): connection already established.");
        return;
    }
    const auto connection = CreateConnection(token, call);
    if (!connection) {
        FC_LOG(4, "Collections", "IvpDataEndpoint::OnEstablished(): Failed to instantiate new CDataConnection");
        return;
    }
    // The channel is asked for only once the connection has been created.
    if (connection->Create()) connection->GetChannel()->Create();
    // The remote number travels as decimal text.
    connection->Open(call->GetUsername(), std::to_string(call->GetRemoteCallNumber()));
    AddConnection(connection);
    FC_LOG(8, "Collections", "IvpDataEndpoint::OnEstablished(): connection established.");
}

void IvpDataEndpoint::OnReleased(const std::shared_ptr<IVPConnection>& call) {
    const DataToken token = call->GetLocalCallNumber();
    FC_LOG(8, "Collections", "IvpDataEndpoint: OnReleased, token: " << token);
    RemoveConnection(token);
    FC_LOG(8, "Collections", "IvpDataEndpoint: OnReleased Completed");
}
