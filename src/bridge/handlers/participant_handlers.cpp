// IClientIvpDataEndpoint: other participants, what they send, and the user's contacts.

#include "bridge/handlers/data_endpoint.h"
#include "bridge/presence/manager.h"
#include "client/events/client_events.h"
#include "client/events/connection_bus_events.h"
#include "client/task/client_task.h"

using Presence::clienttype_t;
using Presence::NumberOf;

struct IClientIvpDataEndpoint::StatusReport {
    IClientCommandIF::ConnectionType connectionType;
    const std::string& displayName;
    ParticipantStatusFields fields;
};

namespace {

/// The name under which a remote participant stands in the model, which reads its type back from it.
std::string PresenceName(IClientCommandIF::ConnectionType connectionType, const ParticipantStatusFields& fields) {
    const auto id = fields.participant.hex(Presence::kHexPadded);
    if (connectionType == IClientCommandIF::ConnectionType_KalimarChannel) return "channel_ivr." + id;

    const auto type = fields.participantType;
    const bool isDevice = type >= clienttype_t::MasterStation && type <= clienttype_t::Vessbp;
    const std::string token{isDevice ? Presence::GetTypeToken(type) : ""};
    return token.empty() ? "client_ivr." + id : "client_ivr." + token + "." + id;
}

int Modification(CDataConnection::ModifType change) {
    return static_cast<unsigned>(change) <= static_cast<unsigned>(CDataConnection::ModifType::Update)
               ? static_cast<int>(change)
               : -1;
}

}  // namespace

void IClientIvpDataEndpoint::OnReceiveStatusUpdate(DataToken token, const Presence::ParticipantKey& key, int status,
                                                   const IVPAddress& address, bool potentiallyOffline,
                                                   const std::string& displayName, clienttype_t type) {
    HandleStatus(token,
                 {IClientCommandIF::ConnectionType_User,
                  displayName,
                  {key, address.value, type, static_cast<Presence::clientstatus_t>(status), potentiallyOffline}});
}

void IClientIvpDataEndpoint::OnReceiveChannelStatusUpdate(DataToken token, const Presence::ParticipantKey& key,
                                                          int status, const IVPAddress& address,
                                                          bool potentiallyOffline, const std::string& displayName) {
    HandleStatus(token, {IClientCommandIF::ConnectionType_KalimarChannel,
                         displayName,
                         {key, address.value, clienttype_t::None, static_cast<Presence::clientstatus_t>(status),
                          potentiallyOffline}});
}

void IClientIvpDataEndpoint::HandleStatus(DataToken token, const StatusReport& report) {
    const auto& fields = report.fields;
    const auto key = fields.participant;
    const IVPAddress address{fields.participantAddress};
    const auto type = NumberOf(fields.participantType);
    const auto task =
        TaskOf(token, 2, "OnReceiveStatusUpdate", ",", key, ", uIVPAddress=", address, " participantType:", type);
    if (!task) return;
    BRIDGE_LOG(16, "OnReceiveStatusUpdate() conToken="
                       << token << "," << key << ", conType=" << report.connectionType
                       << ", nStatusId= " << NumberOf(fields.status) << ", contactIVPAddress=" << address
                       << ", potentiallyOffline=" << fields.potentiallyOffline << ", displayName=" << report.displayName
                       << ", participantType=" << type);

    auto& model = *IClient::Manager::Instance();
    if (fields.status == Presence::clientstatus_t::Offline) {
        model.LogoutParticipant(key);
    } else if (const auto name = PresenceName(report.connectionType, fields);
               model.LoginRemoteParticipant(address, key, name, report.displayName)) {
        model.ModifyParticipantStatus(key, fields.status);
        model.ModifyParticipantPotentiallyOffline(key, fields.potentiallyOffline);
    } else {
        BRIDGE_LOG_THROTTLED(2, "LoginRemoteParticipant(), dropping client =" << name << key);
    }
    PostBusEvent(CParticipantEvent{task->GetTaskId(), fields});
}

void IClientIvpDataEndpoint::OnReceiveParticipantEvents(DataToken token, const Presence::ParticipantKey& key,
                                                        unsigned events, unsigned mask) {
    if (!TaskOf(token, 2, "OnReceiveParticipantEvents", ", events=", events)) return;
    BRIDGE_LOG(32, "OnReceiveParticipantEvents() conToken=" << token << ", events=" << events);
    IClient::Manager::Instance()->SetParticipantEvents(key, events, mask);
}

void IClientIvpDataEndpoint::OnReceiveExternalConnectionStatus(DataToken token, const Presence::ParticipantKey& key,
                                                               unsigned status) {
    if (!TaskOf(token, 2, "OnReceiveExternalConnectionStatus", ", status=", status)) return;
    BRIDGE_LOG(32, "OnReceiveExternalConnectionStatus() conToken=" << token << ", status=" << status);
    IClient::Manager::Instance()->SetParticipantExternalConnectionStatus(
        key, static_cast<Presence::ExternalConnectionStatus>(status));
}

void IClientIvpDataEndpoint::OnReceiveSetDisplayName(DataToken token, const Presence::ParticipantKey& key,
                                                     const std::string& name) {
    const auto task = TaskOf(token, 2, "OnReceiveSetDisplayName", ", displayName=", name);
    if (!task) return;
    BRIDGE_LOG(16, "OnReceiveSetDisplayName() conToken=" << token << ", displayName=" << name);
    if (IClient::Manager::Instance()->SetParticipantDisplayName(key, name)) {
        PostBusEvent(CParticipantDisplayNameEvent{task->GetTaskId(), {key, name}});
    } else {
        BRIDGE_LOG_THROTTLED(2, "OnReceiveSetDisplayName()" << key << ", " << name);
    }
}

void IClientIvpDataEndpoint::OnReceiveInvite(DataToken token, CDataConnection::InviteCommand command,
                                             const std::string& userName, const Presence::ConferenceKey& key,
                                             std::uint64_t sender) {
    const auto task = TaskOf(token, 4, "OnReceiveInvite", ",", key, ", inviteCmd=", static_cast<int>(command));
    if (task)
        PostClientEvent(ICReceivedInvite{task->GetTaskId(), key.id, {userName, static_cast<int>(command), sender}});
}

void IClientIvpDataEndpoint::OnReceiveChatMsg(DataToken token, const Presence::ParticipantKey& key,
                                              const std::string& userName, const std::string& message,
                                              std::uint64_t sender) {
    const auto task = TaskOf(token, 4, "OnReceiveChatMsg", ", senderId=", key, ", uNameSource=", userName);
    if (task) PostClientEvent(ICReceivedChatMsg{task->GetTaskId(), {key.id, userName, message, sender}});
}

void IClientIvpDataEndpoint::OnReceiveContactGroup(DataToken token, CDataConnection::ModifType change, unsigned groupId,
                                                   const std::string& name) {
    const auto task = TaskOf(token, 4, "OnReceiveContactGroup", ", Group ID=", groupId);
    if (!task) return;
    BRIDGE_LOG(16, "OnReceiveContactGroup() Group ID=" << groupId);
    if (task->GetTaskStatus() != IClientTask::TaskStatus_CallInProgress) return;
    PostClientEvent(ICNewContactGroupItem{task->GetTaskId(), {Modification(change), groupId, name}});
}

void IClientIvpDataEndpoint::OnReceiveContact(DataToken token, CDataConnection::ModifType change, unsigned userId,
                                              unsigned groupId, const std::string& name) {
    const auto task = TaskOf(token, 4, "OnReceiveContact", ", USer ID=", userId, ", group Id=", groupId);
    if (!task) return;
    BRIDGE_LOG(16, "OnReceiveContact() USer ID=" << userId << ", group Id=" << groupId);
    if (task->GetTaskStatus() != IClientTask::TaskStatus_CallInProgress) return;
    PostClientEvent(ICNewContactItem{task->GetTaskId(), {Modification(change), userId, groupId, name}});
}
