// Turns what a participant does into session messages.

#include "bridge/presence/manager.h"
#include "bridge/presence/participant.h"
#include "datalink/data_connection.h"
#include "foundation/log.h"
#include "messages/data_frame.h"
#include "messages/value_messages.h"

namespace IClient {

using Presence::ConferenceKey;
using Presence::ParticipantKey;

namespace {

/// Null, with a log line in the name of `operation`, when the model does not hold the participant.
std::shared_ptr<Participant> Sender(const Manager& manager, ParticipantKey key, const char* operation) {
    auto participant = AsClient(manager.GetParticipant(key));
    if (!participant) FC_LOG(2, "Collections", operation << " dropped, Presence is incomplete");
    return participant;
}

void Signal(const std::shared_ptr<Participant>& sender, CVsMessage::Command command, ConferenceKey conference,
            bool on) {
    if (sender) sender->SendToServer(CVsMsg8_4{command, conference.id, on ? 1U : 0U});
}

void SetPin(const std::shared_ptr<Participant>& sender, Participant::TParticipantEvents pin, bool on) {
    if (!sender) return;
    const auto events = on ? pin : 0;
    sender->SendToServer(CVsMsg2x4{CVsMessage::CMD_UPDATE_PARTICIPANT_EVENTS, events, pin});
    sender->SetParticipantEvents(events, pin);
}

std::shared_ptr<Presence::Participant> FirstFellowMember(const Participant& participant) {
    const auto isOther = [&](const auto& member) { return member.GetKey().participant != participant.GetKey(); };
    for (const auto& link : participant.ConferenceLinks().Snapshot()) {
        if (link->GetKey().conference.IsProgram()) continue;
        if (const auto other = link->GetConference()->ParticipantLinks().FindIf(isOther))
            return other->GetParticipant();
    }
    return nullptr;
}

}  // namespace

void Manager::ChangeDisplayName(ParticipantKey key, std::string_view name) {
    const auto sender = AsClient(GetParticipant(key));
    if (!sender || sender->GetDisplayName() == name) return;
    sender->SetDisplayName(name);
    sender->SendToServer(CVsMsgStr{CVsMessage::CMD_FC_SET_CLIENT_DISPLAY_NAME, name});
}

void Manager::ChangeRole(ParticipantKey key, Config::RoleKey role) {
    const auto sender = AsClient(GetParticipant(key));
    if (!sender || sender->GetRoleKey() == role) return;
    sender->SetRoleKey(role);
    sender->SendToServer(CVsMsg1x4{CVsMessage::CMD_CHANGE_PARTICIPANT_ROLE, role.id});
}

void Manager::CallConferenceParticipants(ParticipantKey key, ConferenceKey conference, bool on) {
    Signal(Sender(*this, key, "CallConferenceParticipants"), CVsMessage::CMD_UPDATE_CONF_CALL, conference, on);
}

void Manager::TalkEventOnConferenceParticipants(ParticipantKey key, ConferenceKey conference, bool on) {
    Signal(Sender(*this, key, "TalkEventOnConferenceParticipants"), CVsMessage::CMD_UPDATE_CONF_TALK_EVENT, conference,
           on);
}

void Manager::ControlEventOnConferenceParticipants(ParticipantKey key, ConferenceKey conference, bool on) {
    Signal(Sender(*this, key, "ControlEventOnConferenceParticipants"), CVsMessage::CMD_UPDATE_CONF_CONTROL_EVENT,
           conference, on);
}

void Manager::RMKConferenceParticipants(ParticipantKey key, ConferenceKey conference) {
    FC_LOG(32, kLogModule, "RMKConferenceParticipants");
    if (const auto sender = Sender(*this, key, "RMKConferenceParticipants")) {
        sender->SendToServer(CVsMsg1x8{CVsMessage::CMD_UPDATE_CONF_RMK, conference.id});
    }
}

void Manager::SetVOXOnParticipant(ParticipantKey key, Presence::eVoxStatus_t vox) {
    const auto sender = Sender(*this, key, "SetVOXOnParticipant");
    if (!sender) return;
    constexpr auto kMask = Participant::kVoxEvents;
    sender->SendToServer(CVsMsg2x4{CVsMessage::CMD_UPDATE_PARTICIPANT_EVENTS, NumberOf(vox) & kMask, kMask});
    sender->SetVoxStatus(vox);
}

void Manager::SetGPOOnParticipant(ParticipantKey key, bool on) {
    SetPin(Sender(*this, key, "SetGPOOnParticipant"), Participant::kGpo1Event, on);
}

void Manager::SetGPIOnParticipant(ParticipantKey key, bool on) {
    SetPin(Sender(*this, key, "SetGPIOnParticipant"), Participant::kGpi1Event, on);
}

void Manager::SetExternalConnectionStatusOnParticipant(ParticipantKey key, Presence::ExternalConnectionStatus status) {
    const auto sender = AsClient(GetParticipant(key));
    if (!sender) {
        FC_LOG(2, kLogModule,
               "SetExternalConnectionStatusOnParticipant dropped, Presence is incomplete "
                   << key << " status: " << NumberOf(status));
        return;
    }
    sender->SendToServer(CVsMsg1x4{CVsMessage::CMD_UPDATE_EXTERNAL_CONNECTION_STATUS, NumberOf(status)});
    sender->SetExternalConnectionStatus(status);
}

void Manager::SendRawData(ParticipantKey key, std::span<const std::uint8_t> bytes) {
    const auto sender = Sender(*this, key, "SendRawData");
    const auto target = sender ? FirstFellowMember(*sender) : nullptr;
    if (!target) return;
    FC_LOG(64, kLogModule, "Sending Raw Data to " << target->GetKey());
    sender->SendRawDataTo(*target, bytes);
}

void Manager::SendToAllButOneParticipants(CDataConnection& connection, const CVsMessage& message,
                                          const std::shared_ptr<Presence::Participant>& except) const {
    for (const auto& participant : Participants().Snapshot()) {
        if (except && *participant == *except) continue;
        connection.Send(IVP_DataFrame{IVPAddress::AnyQVMAddress, participant->GetIVPAddress(), message});
    }
}

}  // namespace IClient
