#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>

#include "presence/items/participant.h"

class CVsMessage;
class IvpDataConnection;

namespace IClient {

/// A participant as the client sees it. It is *local* when this client logged it in: it then knows its data
/// connection, and only then does it send messages and set volumes. It stays local when the connection goes.
///
/// IVP thread, but for IsLocal, GetConnection and the printer. A message that cannot be sent is logged and lost.
class Participant final : public Presence::Participant {
public:
    /// A volume that forgets the source.
    static constexpr std::int16_t kRemoveVolume = -1;

    /// Without a `connection` the participant is remote.
    Participant(const Presence::ParticipantKey& key, Presence::ParticipantData& data,
                const std::shared_ptr<IvpDataConnection>& connection);

    /// Shortens a display name of up to three dotted parts to the last one.
    void Init();

    bool IsLocal() const;

    /// Null for a remote participant, and once the connection has gone.
    std::shared_ptr<IvpDataConnection> GetConnection() const;

    /// Makes the participant local on `connection`.
    void ResetIVPDataConnection(const std::shared_ptr<IvpDataConnection>& connection);

    void SendToServer(const CVsMessage& message) const;
    void SendTo(const Presence::Participant& target, const CVsMessage& message) const;
    void SendRawDataTo(const Presence::Participant& target, std::span<const std::uint8_t> bytes) const;

    /// Sets how loud this participant hears `source` in `conference`. Removing itself removes the whole conference.
    void SetVolume(Presence::ParticipantKey source, Presence::ConferenceKey conference, std::int16_t volume) const;

private:
    void OnStatusChanged() override;
    void OnDisplayNameChanged() override;
    void OnParticipantEvents() override;
    void OnExternalConnectionStatus() override;
    void OnConferenceLinkAdded(const std::shared_ptr<Presence::ParticipantConfLink>& link) override;
    void OnConferenceLinkRemoval(const std::shared_ptr<Presence::ParticipantConfLink>& link) override;
    void OnServerSet() override;

    // Both under the type's lock, as the inventory reads them.
    bool local_;
    std::weak_ptr<IvpDataConnection> connection_;
};

/// Every participant in the client's model is of the client's class. Null stays null.
inline std::shared_ptr<Participant> AsClient(std::shared_ptr<Presence::Participant> participant) {
    return std::static_pointer_cast<Participant>(std::move(participant));
}

std::ostream& operator<<(std::ostream& out, const Participant& participant);

}  // namespace IClient
