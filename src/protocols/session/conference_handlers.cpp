// The messages about conferences, who is in them, and talking.

#include "protocols/session/handler_support.h"
#include "protocols/session/session_connection.h"

using enum CVsMessage::Command;
using namespace session;
using Presence::clienttype_t;

namespace {

/// The status reported for a conference update that the server refused.
constexpr unsigned kUpdateFailed = 0xFFFFFFFF;

/// The types whose entries in a participant list also tell of calls and events.
bool IsDevice(clienttype_t type) {
    using enum clienttype_t;
    return (type >= MasterStation && type <= BeltpackV2) || (type >= Rk2W && type <= RkSip) || type == Tovani ||
           type == Vessbp || type == Meridax || type == Generic;
}

/// The items of a participant list; none if `message` is something else.
std::span<const CVsParticipantItem> Participants(const CVsMessage& message) {
    const auto* list = Expect<CVsMsgParticipantList>(message);
    if (!list) return {};
    return list->GetPayloadList();
}

}  // namespace

void CSessDataConnection::HandleConfs(const CVsMsgConferenceList& list) {
    FC_LOG(32, kModule, "CSessDataConnection::HandleConfs()");
    const auto& items = list.GetPayloadList();
    const auto count = static_cast<int>(items.size());
    for (int index = 0; index < count; ++index) {
        const auto& item = items[index];
        if (item.remove.value_or(false)) {
            FC_LOG(16, kModule, "HandleConfs() Received CMD_CONF_LIST with REMOVE flag id(" << item.id << ")");
            GetEndPoint().OnReceiveConfRemove(GetToken(), item.id);
            continue;
        }
        const auto permissions = item.perms.value_or(0);
        FC_LOG(16, kModule,
               "HandleConfs() Received CMD_CONF_LIST, id(" << item.id << "), name('" << item.name << "'), keyname('"
                                                           << item.keyname << "'), desc('" << item.desc
                                                           << "'), permissions(" << permissions << "')");
        GetEndPoint().OnReceiveConf(GetToken(), item.id, Presence::permission_t{permissions}, item.name, item.keyname,
                                    index, count);
    }
}

void CSessDataConnection::HandleConfLinks(const CVsMsgConferenceLinkList& list) {
    if (list.GetPayloadList().empty()) {
        GetEndPoint().OnReceiveConfLink(GetToken(), kListEmpty);
    } else if (list.GetCommand() == CMD_CONF_LINKS_LIST) {
        for (const auto& item : list.GetPayloadList()) GetEndPoint().OnReceiveConfLink(GetToken(), item);
    }
}

void CSessDataConnection::HandleConfUpdate(const CVsMessage& message) {
    const auto command = message.GetCommand();
    if (command == CMD_CONF_PARTICIPANT_LIST || command == CMD_UPDATE_CONF_PARTICIPANT) {
        FC_LOG(16, kModule, "HandleConfUpdate(): CMD_CONF_PARTICIPANT_LIST/CMD_UPDATE_CONF_PARTICIPANT");
        for (const auto& item : Participants(message)) HandleConfParticipant(item);
        return;
    }

    const auto* reply = Expect<CVsMsg2x8>(message);
    if (!reply) return;
    const Presence::ConferenceKey conference{static_cast<std::uint32_t>(reply->Get_value1())};
    if (command == CMD_UPDATE_CONF_STATUS_OK) {
        FC_LOG(16, kModule, "HandleConfUpdate(): CMD_UPDATE_CONF_STATUS_OK");
        GetEndPoint().OnReceiveConfUpdate(GetToken(), conference, static_cast<unsigned>(reply->Get_value2()));
    } else {
        FC_LOG(8, kModule, "HandleConfUpdate(): CMD_UPDATE_CONF_STATUS_FAILED");
        GetEndPoint().OnReceiveConfUpdate(GetToken(), conference, kUpdateFailed);
    }
}

void CSessDataConnection::HandleConfParticipant(const CVsParticipantItem& item) {
    const clienttype_t type{item.type};
    const Presence::confrequest_t status{item.status};
    const auto kind =
        type == clienttype_t::User || IsDevice(type) ? ConfParticipantType::Client : ConfParticipantType::Other;
    GetEndPoint().OnReceiveConfParticipant(GetToken(), kind, item.LinkKey(), status, item.displayName);

    if (!IsDevice(type) || status == Presence::confrequest_t::Leave) return;
    if (item.call.value_or(false)) GetEndPoint().OnReceiveConfCall(GetToken(), item.LinkKey(), 1);
    if (const auto events = item.conferenceEvents.value_or(0); events != 0) {
        GetEndPoint().OnReceiveConferenceEvents(GetToken(), item.LinkKey(), events);
    }
}

void CSessDataConnection::HandleConfUpdateCall(const CVsMessage& message) {
    FC_LOG(16, kModule, "HandleConfUpdateCall()");
    if (message.GetCommand() != CMD_CONF_CALL_FROM_PARTICIPANT) return;
    for (const auto& item : Participants(message)) {
        if (item.call.has_value()) {
            GetEndPoint().OnReceiveConfCall(GetToken(), item.LinkKey(), *item.call ? 1 : 0);
        } else {
            FC_LOG(16, kModule, "CSessDataConnection::HandleConfUpdateCall(): no call was given='" << item.id);
        }
    }
}

void CSessDataConnection::HandleConfUpdateEvents(const CVsMsgParticipantList& list) {
    FC_LOG(16, kModule, "HandleConfUpdateEvents()");
    for (const auto& item : list.GetPayloadList()) {
        if (item.conferenceEvents.has_value()) {
            const auto events = *item.conferenceEvents;
            FC_LOG(4, kModule, "CSessDataConnection::HandleConfUpdateEvents " << events);
            GetEndPoint().OnReceiveConferenceEvents(GetToken(), item.LinkKey(), events);
        } else {
            FC_LOG(16, kModule, "CSessDataConnection::HandleConfUpdateEvents(): no events were given='" << item.id);
        }
    }
}

void CSessDataConnection::HandleConfUpdateRMK(const CVsMessage& message) {
    FC_LOG(16, kModule, "HandleConfUpdateRMK()");
    if (message.GetCommand() != CMD_CONF_RMK_FROM_PARTICIPANT) return;
    for (const auto& item : Participants(message)) GetEndPoint().OnReceiveConfRMK(GetToken(), item.LinkKey());
}

void CSessDataConnection::HandleDialExtension(const CVsMessage& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandleDialExtension");
    const bool dialled = message.GetCommand() == CMD_DIAL_EXTENSION_OK;
    if (!dialled) FC_LOG(4, kModule, "ERROR: Dial extension FAILED");
    GetEndPoint().OnReceiveDialExtensionResponse(GetToken(), dialled ? kActionDone : kActionFailed);
}

void CSessDataConnection::HandlePTT(const CVsMessage& message) {
    FC_LOG(32, kModule, "CSessDataConnection::HandlePTT");
    const bool askedToTalk = m_pttState != 0;
    const bool talking = message.GetCommand() == CMD_SET_PTT_OK ? askedToTalk : !askedToTalk;
    GetEndPoint().OnReveicePTT(GetToken(), talking ? 1 : 0);
}
