#pragma once

#include <memory>

#include "datalink/data_connection.h"

class IVPConnection;

/// A data connection whose HDLC link runs inside an IVP call, and which hangs that call up when the link fails.
/// The base of both protocols. Threads: as CDataConnection.
class IvpDataConnection : public CDataConnection {
public:
    /// `call` may be null for a subclass that brings a channel of its own.
    IvpDataConnection(CDataEndPoint& endpoint, DataToken token, std::shared_ptr<IVPConnection> call);

    const std::shared_ptr<IVPConnection>& GetCall() const { return call_; }

    /// Passes the volume on to the call, if there is one.
    virtual void SetVolumeForIncomingUser(Presence::ParticipantKey user, Presence::ConferenceKey conference,
                                          std::int16_t volume);

    void PrepareDestruction() override;
    void OnDisconnected() override;
    void OnConnectionTimeout() override;

protected:
    std::unique_ptr<CDataChannel> CreateChannel() override;

private:
    void HangUp();

    const std::shared_ptr<IVPConnection> call_;
    bool removed_ = false;
};
