#pragma once

#include <memory>

#include "datalink/data_endpoint.h"

class IVPConnection;

/// The endpoint that keeps one data connection for each IVP call that is up. Its subclass chooses the protocol.
/// IVP thread only, beyond what CDataEndPoint allows.
class IvpDataEndpoint : public CDataEndPoint {
public:
    ~IvpDataEndpoint() override;

    /// The call has come up: makes its connection, starts the link and adds it under the local call number.
    virtual void OnEstablished(const std::shared_ptr<IVPConnection>& call);

    /// The call has ended: stops the link and removes the connection.
    virtual void OnReleased(const std::shared_ptr<IVPConnection>& call);

protected:
    /// A new IvpDataConnection of this endpoint, neither created nor opened; null to leave the call without one.
    virtual std::shared_ptr<CDataConnection> CreateConnection(DataToken token,
                                                              const std::shared_ptr<IVPConnection>& call) = 0;
};
