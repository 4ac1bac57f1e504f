#pragma once

#include "calls/ivp_connection.h"

/// A call that takes its media processing, and the priorities of its conferences, from the client's settings.
/// Threads: as IVPConnection.
class IClientIVPConnection final : public IVPConnection {
public:
    /// Makes the connection and adds it to the manager.
    static std::shared_ptr<IVPConnection> CreateConnection(IVPManager& manager, IVPProcessorAction& action);

    IClientIVPConnection(IVPManager& manager, IVPProcessorAction& action);
    ~IClientIVPConnection() override;

    void SetVolumeForIncomingUser(const Presence::ParticipantKey& user, const Presence::ConferenceKey& conference,
                                  std::int16_t volume) override;

private:
    /// The settings are read once: a later change affects the next call.
    bool Initialize() override;
};
