// The messages about other participants, and those that come from them.

#include <algorithm>

#include "protocols/session/handler_support.h"
#include "protocols/session/session_connection.h"

using namespace session;
using Presence::clienttype_t;

void CSessDataConnection::HandleStatusUpdate(const CVsMsgClientStatus& message) {
    if (message.HasType() && message.HasStatus() && message.HasIvpId()) HandleFullStatus(message);
    if (message.HasEvents()) {
        GetEndPoint().OnReceiveParticipantEvents(GetToken(), message.GetKey(), message.GetEvents(), message.GetMask());
    }
    if (message.HasExternalConnectionStatus()) {
        GetEndPoint().OnReceiveExternalConnectionStatus(GetToken(), message.GetKey(),
                                                        message.GetExternalConnectionStatus());
    }
}

void CSessDataConnection::HandleFullStatus(const CVsMsgClientStatus& message) {
    const auto key = message.GetKey();
    const auto status = static_cast<int>(message.GetStatus());
    const IVPAddress address{message.GetIvpId()};
    const bool offline = message.IsPotentiallyOffline();
    const auto& name = message.m_displayName;
    FC_LOG(16, kModule,
           "HandleStatusUpdate() contactID=" << key << ", cType=" << message.GetType() << ", contactAddr= " << address
                                             << ", nStatus=" << status << ", potentiallyOffline=" << offline
                                             << ", displayName=" << name);

    using enum clienttype_t;
    const clienttype_t type{message.GetType()};
    if (type == User || type == Meridax || type == Generic) {
        GetEndPoint().OnReceiveStatusUpdate(GetToken(), key, status, address, offline, name, None);
    } else if ((type >= TamborilGeneric && type <= BeltpackV2) || (type >= Rk2W && type <= Tovani)) {
        GetEndPoint().OnReceiveStatusUpdate(GetToken(), key, status, address, offline, name, type);
    } else if (type == FourWire) {
        GetEndPoint().OnReceiveChannelStatusUpdate(GetToken(), key, status, address, offline, name);
    } else {
        FC_LOG_THROTTLED_HERE(2, kModule, "WARNING: unsupported Client Type:" << message.GetType());
    }
}

void CSessDataConnection::HandleStatusUpdateResult(const CVsMessage& message) {
    if (message.GetCommand() == CVsMessage::CMD_UPDATE_USER_STATUS_OK) {
        FC_LOG(16, kModule, "CSessDataConnection::CMD_UPDATE_USER_STATUS_OK");
        GetEndPoint().OnivpResponse(GetToken(), ResponseCode::UpdateStatus, ResponseResult::Success);
    } else {
        FC_LOG_THROTTLED_HERE(2, kModule, "CSessDataConnection::CMD_UPDATE_USER_STATUS_FAILED");
        GetEndPoint().OnivpResponse(GetToken(), ResponseCode::UpdateStatus, ResponseResult::Failure);
    }
}

void CSessDataConnection::HandleSetDisplayName(const CVsMsgSetParticipantDisplayName& message) {
    GetEndPoint().OnReceiveSetDisplayName(GetToken(), message.GetKey(), message.m_displayName);
}

void CSessDataConnection::HandleInvitation(IVPAddress sender, const CVsMsgInvite& message) {
    FC_LOG(16, kModule, "CSessDataConnection::HandleInvitation( " << sender << " )");
    // Only the commands of this table are dispatched here.
    const auto& invite = *std::ranges::find(kInviteKinds, message.GetCommand(), &InviteKind::command);
    FC_LOG(8, kModule, "CSessDataConnection::HandleInvitation(" << invite.name << ")");
    FC_LOG(16, kModule, "CSessDataConnection::HandleInvitation()");
    const Presence::ConferenceKey conference{static_cast<std::uint32_t>(message.GetId())};
    GetEndPoint().OnReceiveInvite(GetToken(), invite.kind, message.m_uname, conference, sender.value);
}

void CSessDataConnection::HandleChatMsg(IVPAddress sender, const CVsMsgChat& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandleChatMsg()");
    const Presence::ParticipantKey participant{static_cast<std::uint32_t>(message.GetId())};
    FC_LOG(16, kModule, "CSessDataConnection::HandleChatMsg()");
    GetEndPoint().OnReceiveChatMsg(GetToken(), participant, message.m_uname, message.m_message, sender.value);
}

void CSessDataConnection::HandleRawData(const CVsMsgBytes& message) {
    GetEndPoint().OnReceiveRawData(GetToken(), message.m_value);
}
