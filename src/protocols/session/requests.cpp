// What the session connection sends.

#include <algorithm>

#include "foundation/strings.h"
#include "messages/data_frame.h"
#include "protocols/session/handler_support.h"
#include "protocols/session/session_connection.h"

using enum CVsMessage::Command;
using session::kModule;

namespace {

/// The description that the servers expect of a client master request.
constexpr std::string_view kClientMasterDesc = "cu";

void LogIfUnsupported(CDataConnection::ModifType kind) {
    if (kind == CDataConnection::ModifType::Update) FC_LOG(2, kModule, "Not supported in Alpha");
}

/// The start of a channel configuration record. The servers read the id as a signed number.
std::string ChannelRecord(unsigned channelId) {
    return "channelid=" + std::to_string(static_cast<int>(channelId));
}

}  // namespace

void CSessDataConnection::SendTo(IVPAddress destination, const CVsMessage& message) {
    Send(IVP_DataFrame{IVPAddress::LoopbackAddress, destination, message});
}

void CSessDataConnection::SendServer(CVsMessage::Command command, unsigned value) {
    SendTo(IVPAddress::AnyRouterAddress, CVsMsg1x4{command, value});
}

void CSessDataConnection::Request(CVsMessage::Command command, unsigned value) {
    SendTo(IVPAddress::AnyQVMAddress, CVsMsg1x4{command, value});
}

void CSessDataConnection::Request(CVsMessage::Command command, unsigned value1, unsigned value2) {
    SendTo(IVPAddress::AnyQVMAddress, CVsMsg2x4{command, value1, value2});
}

void CSessDataConnection::Request(CVsMessage::Command command, const std::string& text) {
    const CVsMsgStr message{command, text};
    FC_LOG(16, kModule, "Request:" << message.Loggable(text));
    SendTo(IVPAddress::AnyQVMAddress, message);
}

void CSessDataConnection::DialExtension(const std::string& extension) {
    Request(CMD_DIAL_EXTENSION, extension);
}

void CSessDataConnection::SetFieldUpdate(int key, int, int, const std::string&) {
    FC_LOG(8, kModule, "CSessDataConnection, Request Field Update, itemid:" << key);
}

void CSessDataConnection::SetPTT(int talk) {
    FC_LOG(8, kModule, "CSessDataConnection, Request SetPTT, PTT:" << talk);
    m_pttState = talk;
    Request(CMD_SET_PTT, talk);
}

void CSessDataConnection::OnSelectPartition(int partition) {
    FC_LOG(8, kModule, "CSessDataConnection, Request Partition:" << partition);
    Request(CMD_JOIN_PARTITION, partition);
}

void CSessDataConnection::OnSelectRole(int role) {
    FC_LOG(8, kModule, "CSessDataConnection, Request Role:" << role);
    Request(CMD_JOIN_ROLE, role);
}

void CSessDataConnection::OnChangeParticipantRole(int role) {
    FC_LOG(8, kModule, "CSessDataConnection, Change Participant Role:" << role);
    SendServer(CMD_CHANGE_PARTICIPANT_ROLE, role);
}

void CSessDataConnection::OnRequestConfList(bool flag) {
    FC_LOG(16, kModule, "CSessDataConnection, Request Conferences");
    SendServer(CMD_GET_CONFS, flag ? 1 : 0);
}

void CSessDataConnection::OnSendConfConfLinkRequest(const Presence::ConferenceConfLinkKey& key, int dimLevel,
                                                    bool link) {
    const CVsConferenceLinkItem item{key, static_cast<std::uint32_t>(dimLevel), link ? 1U : 0U};
    if (key.conference.id == Presence::ConferenceKey::PROGRAM_ALL_CONFERENCES_ID) {
        SendTo(IVPAddress::AnyRouterAddress, CVsMsgConferenceIFBList{item});
    } else {
        SendTo(IVPAddress::AnyRouterAddress, CVsMsgConferenceLinkList{item});
    }
}

void CSessDataConnection::OnSetConfUpdate(const Presence::ConferenceKey& conference, unsigned status) {
    FC_LOG(32, kModule,
           "CSessDataConnection::OnSetConfUpdate() CMD_UPDATE_CONF_STATUS" << conference << ", " << status << " )");
    SendTo(IVPAddress::AnyRouterAddress, CVsMsg8_4{CMD_UPDATE_CONF_STATUS, conference.id, status});
}

void CSessDataConnection::OnGetContactGroups() {
    FC_LOG(8, kModule, "CSessDataConnection::OnGetContactGroups():");
    Request(CMD_GET_CONTACT_GROUPS, 0U);
}

void CSessDataConnection::OnGetContacts() {
    FC_LOG(8, kModule, "CSessDataConnection::OnGetContacts(): Sending request(CMD_GET_CONTACT_LIST) to QVM...");
    Request(CMD_GET_CONTACT_LIST, 0U);
}

void CSessDataConnection::OnFindContacts(const std::string& search) {
    FC_LOG(8, kModule, "CSessDataConnection::OnFindContacts()");
    Request(CMD_FIND_CONTACTS, search);
}

void CSessDataConnection::OnivpModifyContactGroups(unsigned groupId, const std::string& name, ModifType kind) {
    FC_LOG(8, kModule, "CSessDataConnection::OnivpModifyContactGroups()");
    if (kind == ModifType::Add) {
        FC_LOG(16, kModule, "Add Group: " << name);
        Request(CMD_ADD_CONTACT_GROUP, name);
    } else if (kind == ModifType::Remove) {
        Request(CMD_DEL_CONTACT_GROUP, groupId);
    }
    LogIfUnsupported(kind);
}

void CSessDataConnection::OnModifyContact(int userId, unsigned groupId, ModifType kind) {
    FC_LOG(8, kModule, "CSessDataConnection::OnModifyContact( userId:" << userId << ", groupId:" << groupId << " )");
    if (kind == ModifType::Add) {
        Request(CMD_ADD_CONTACT, userId, groupId);
    } else if (kind == ModifType::Remove) {
        Request(CMD_DEL_CONTACT, userId);
    }
    LogIfUnsupported(kind);
}

void CSessDataConnection::OnModifyContact(const std::string& contact, ModifType kind) {
    FC_LOG(8, kModule, "CSessDataConnection::OnModifyContact( '" << contact << "' )");
    if (kind == ModifType::Add) {
        Request(CMD_ADD_CONTACT, contact);
    } else if (kind == ModifType::Remove) {
        FC_LOG(4, kModule, "CSessDataConnection, Delete the contact:" << contact);
        Request(CMD_DEL_CONTACT, static_cast<unsigned>(AsInteger(contact, 10)));
    }
    LogIfUnsupported(kind);
}

void CSessDataConnection::OnSetStatus(Presence::clienttype_t type, int status, int inputs, int outputs) {
    FC_LOG(32, kModule,
           "[DCOM][SDC] OnSetStatus() status=" << status << " numInput=" << inputs << " numOutput=" << outputs);
    SendTo(IVPAddress::AnyPresenceAddress,
           CVsMsg4x4(CMD_FC_UPDATE_CLIENT_STATUS, static_cast<std::uint32_t>(type), status, inputs, outputs));
}

void CSessDataConnection::OnSetDisplayName(const std::string& name) {
    FC_LOG(32, kModule, "[DCOM][SDC] OnSetDisplayName() sDisplayName=" << name);
    SendTo(IVPAddress::AnyPresenceAddress, CVsMsgStr{CMD_FC_SET_CLIENT_DISPLAY_NAME, name});
}

void CSessDataConnection::OnSetClientMaster(int masterId, const std::string& parameters) {
    FC_LOG(8, kModule, "CSessDataConnection::OnSetClientMaster - parameters='" << parameters << "', id=" << masterId);
    SendTo(IVPAddress::AnyQVMAddress,
           CVsMsgComponent(CMD_FC_UPDATE_CLIENT_MASTER, masterId, parameters, kClientMasterDesc));
}

void CSessDataConnection::OnSendInvite(InviteCommand kind, const std::string& userName,
                                       const Presence::ConferenceKey& conference, std::uint64_t destination) {
    FC_LOG(16, kModule, "CSessDataConnection::OnSendInvite()");
    auto command = CMD_CONF_REJECT;
    const auto known = std::ranges::find(session::kInviteKinds, kind, &session::InviteKind::kind);
    if (known != session::kInviteKinds.end()) {
        FC_LOG(8, kModule, "CSessDataConnection::OnSendInvite(): " << known->name << known->sentNote);
        command = known->command;
    }
    FC_LOG(16, kModule,
           "CSessDataConnection::OnSendInvite(): confId=" << conference << ", sourceUser='" << userName
                                                          << "', destIVP=" << UInt64ToString(destination, 16));
    SendTo(IVPAddress{destination}, CVsMsgInvite{command, conference.id, userName});
}

void CSessDataConnection::OnSendChatMsg(const Presence::ParticipantKey& participant, const std::string& userName,
                                        const std::string& message, std::uint64_t destination) {
    FC_LOG(8, kModule, "CSessDataConnection, OnSendChatMsg");
    // Cut first, so that the command fits the text that really travels.
    SendTo(IVPAddress{destination}, CVsMsgChat{participant.id, userName, TrimCStringTermination(message)});
}

void CSessDataConnection::OnGetPreferences() {
    FC_LOG(8, kModule, "CSessDataConnection::OnGetPreferences()");
    Request(CMD_GET_PREFERENCES, 0U);
}

void CSessDataConnection::OnModifyPassword(const std::string& first, const std::string& second) {
    FC_LOG(8, kModule, "CSessDataConnection::OnModifyPassword");
    SendTo(IVPAddress::AnyQVMAddress, CVsMsgChangePassword{first, second});
}

void CSessDataConnection::OnSetICMode(int mode) {
    FC_LOG(8, kModule, "CSessDataConnection::OnSetICMode:" << mode);
    Request(CMD_SET_IC_MODE, mode);
}

void CSessDataConnection::OnGetAltCredentials() {
    FC_LOG(8, kModule, "CSessDataConnection::OnGetAltCredentials()");
    Request(CMD_GET_ALTCREDENTIALS, 0U);
}

void CSessDataConnection::OnGetChannelContacts() {
    FC_LOG(8, kModule, "CSessDataConnection::OnGetChannelContacts()");
    Request(CMD_GET_CHANNEL_CONTACTS, 0U);
}

void CSessDataConnection::OnGetChannelConfigurations() {
    FC_LOG(8, kModule, "CSessDataConnection::OnGetChannelsConfiguration()");
    Request(CMD_GET_CHANNEL_CONFIGURATIONS, 0U);
}

void CSessDataConnection::OnGetChannelConferences(unsigned channelId) {
    FC_LOG(8, kModule, "CSessDataConnection::OnGetChannelConferences()");
    Request(CMD_GET_CHANNEL_CONFERENCES, channelId);
}

void CSessDataConnection::OnGetAvailableChannels() {
    FC_LOG(8, kModule, "CSessDataConnection::OnGetAvailableChannels()");
    Request(CMD_GET_AVAILABLE_CHANNELS, 0U);
}

void CSessDataConnection::OnAddChannelToConfiguration(unsigned channelId, int portIndex, int direction, int autoConnect,
                                                      const std::string& extraParam) {
    FC_LOG(8, kModule, "CSessDataConnection, OnAddChannel2Configuration");
    Request(CMD_ADD_CHANNEL_TO_CONFIGURATION, ChannelRecord(channelId) + ";portIndex=" + std::to_string(portIndex) +
                                                  ";direction=" + std::to_string(direction) + ";autoConnect=" +
                                                  std::to_string(autoConnect) + ";extraParam=" + extraParam);
}

void CSessDataConnection::OnDeleteChannelFromConfiguration(unsigned channelId, int port, int direction,
                                                           const std::string& extraParam) {
    FC_LOG(8, kModule, "CSessDataConnection, OnDeleteChannelFromConfiguration");
    Request(CMD_DELETE_CHANNEL_FROM_CONFIGURATION, ChannelRecord(channelId) + ";port=" + std::to_string(port) +
                                                       ";direction=" + std::to_string(direction) +
                                                       ";extraParam=" + extraParam);
}
