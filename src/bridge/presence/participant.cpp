#include "bridge/presence/participant.h"

#include "bridge/presence/conference.h"
#include "datalink/ivp_data_connection.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "messages/data_frame.h"
#include "messages/value_messages.h"
#include "presence/items/server.h"

namespace IClient {
namespace {

constexpr const char* kModule = "Presence";

}  // namespace

Participant::Participant(const Presence::ParticipantKey& key, Presence::ParticipantData& data,
                         const std::shared_ptr<IvpDataConnection>& connection)
    : Presence::Participant(key, data), local_(connection != nullptr), connection_(connection) {
    FC_LOG(8, kModule,
           "Participant::Participant()" << key << " Displayname=" << GetDisplayName() << " ivpAddr=" << GetIVPAddress()
                                        << " status=" << NumberOf(GetStatus()) << " local=" << local_);
}

void Participant::Init() {
    const auto parts = TokeniseStr(GetDisplayName(), ".");
    if (!parts.empty() && parts.size() <= 3 && !parts.back().empty()) SetDisplayName(parts.back());
}

bool Participant::IsLocal() const {
    return ReadField(local_);
}

std::shared_ptr<IvpDataConnection> Participant::GetConnection() const {
    return ReadField(connection_).lock();
}

void Participant::ResetIVPDataConnection(const std::shared_ptr<IvpDataConnection>& connection) {
    if (!connection || connection == GetConnection()) return;
    if (!IsLocal()) {
        FC_LOG(
            8, kModule,
            "Participant::ResetIVPDataConnection UpConverting participant" << GetKey() << " to local Participant!!!");
    }
    FC_LOG(8, kModule,
           "Participant::ResetIVPDataConnection() - update participant's IVP data connection ("
               << GetKey() << ", token=" << connection->GetToken() << ", isConnected=" << connection->IsConnected());
    ExchangeField(connection_, std::weak_ptr{connection});
    ExchangeField(local_, true);

    for (const auto& link : ConferenceLinks().Snapshot()) {
        if (const auto conference = AsClient(link->GetConference())) conference->AddListener(GetKey());
    }
}

void Participant::SendToServer(const CVsMessage& message) const {
    const auto command = message.GetCommand();
    if (!IsLocal()) {
        FC_LOG(2, kModule, "SendToServer() Refused " << command << ", not a local participant -" << GetKey());
        return;
    }
    const auto connection = GetConnection();
    if (!connection && command == CVsMessage::CMD_UPDATE_CONF_VOLUME) {
        FC_LOG(4, kModule, "SendToServer() Did not transmit CMD_UPDATE_CONF_VOLUME, remote participant -" << GetKey());
        return;
    }
    if (!connection) {
        FC_LOG(2, kModule, "SendToServer() Did not transmit " << command << ", remote participant -" << GetKey());
        return;
    }
    const auto server = GetServer();
    if (!server) {
        FC_LOG(2, kModule, "SendToServer() Failed to transmit message , pServer(null)");
        return;
    }
    if (connection->Send(IVP_DataFrame{GetIVPAddress(), server->GetIVPAddress(), message}) < 1) {
        FC_LOG(2, kModule, "SendToServer() Failed to transmit message to " << server->GetIVPAddress());
    }
}

void Participant::SendTo(const Presence::Participant& target, const CVsMessage& message) const {
    const auto connection = GetConnection();
    if (!IsLocal()) {
        FC_LOG(2, kModule, "SendTo() Refused " << message.GetCommand() << ", not a local participant -" << GetKey());
    } else if (!connection) {
        FC_LOG(2, kModule, "Connection not yet assigned, skipping SendTo() " << message.GetCommand());
    } else if (connection->Send(IVP_DataFrame{GetIVPAddress(), target.GetIVPAddress(), message}) < 1) {
        FC_LOG(16, kModule, "SendTo() Failed to transmit message to " << target.GetIVPAddress());
    }
}

void Participant::SendRawDataTo(const Presence::Participant& target, std::span<const std::uint8_t> bytes) const {
    SendTo(target, CVsMsgBytes{CVsMessage::CMD_RAW_DATA, bytes});
}

void Participant::SetVolume(Presence::ParticipantKey source, Presence::ConferenceKey conference,
                            std::int16_t volume) const {
    if (!IsLocal()) {
        FC_LOG(32, kModule,
               "SetVolume() Did not transmit volume, remote participant -" << GetKey() << ", volume=" << volume);
    } else if (const auto connection = GetConnection()) {
        connection->SetVolumeForIncomingUser(source, conference, volume);
    }
}

void Participant::OnConferenceLinkRemoval(const std::shared_ptr<Presence::ParticipantConfLink>& link) {
    if (!IsLocal()) return;
    const auto conference = link->GetKey().conference;
    FC_LOG(32, kModule, "OnConferenceLinkRemoval() removing" << conference << " from all incoming tracks");
    if (link->GetConference()) SetVolume(GetKey(), conference, kRemoveVolume);
}

void Participant::OnStatusChanged() {
    FC_LOG(32, kModule, "OnStatusChanged() called");
}

void Participant::OnDisplayNameChanged() {
    FC_LOG(32, kModule, "OnDisplayNameChanged() called");
}

void Participant::OnParticipantEvents() {
    FC_LOG(32, kModule, "OnParticipantEvents() called " << Presence::ParticipantEventsStr(GetParticipantEvents()));
}

void Participant::OnExternalConnectionStatus() {
    FC_LOG(32, kModule,
           "OnExternalConnectionStatus() called " << ExternalConnectionStatusStr(GetExternalConnectionStatus()));
}

void Participant::OnConferenceLinkAdded(const std::shared_ptr<Presence::ParticipantConfLink>& /*link*/) {
    FC_LOG(32, kModule, "OnConferenceLinkAdded() called");
}

void Participant::OnServerSet() {
    FC_LOG(32, kModule, "OnServerSet() called");
}

std::ostream& operator<<(std::ostream& out, const Participant& participant) {
    out << static_cast<const Presence::Participant&>(participant);
    if (!participant.IsLocal()) return out;
    out << " LOCAL ";
    const auto connection = participant.GetConnection();
    return connection ? out << connection : out << "disconnected";
}

}  // namespace IClient
