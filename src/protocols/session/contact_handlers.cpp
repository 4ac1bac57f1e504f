// The messages about the user's contacts and their groups.

#include "protocols/session/handler_support.h"
#include "protocols/session/session_connection.h"
#include "protocols/session/text_record.h"

using enum CVsMessage::Command;
using namespace session;

namespace {

/// A contact whose user name starts like this is an interface, and is reported as a channel contact too.
constexpr std::string_view kInterfacePrefix = "__";
constexpr Presence::permission_t kInterfacePermissions{2};

}  // namespace

void CSessDataConnection::HandleReceiveContactGroup(const CVsMessage& message) {
    FC_LOG(16, kModule, "CSessDataConnection::HandleReceiveContactGroup( " << message.GetCommand() << " )");
    switch (message.GetCommand()) {
        case CMD_CONTACT_GROUP_LIST:
            FC_LOG(8, kModule, "HandleReceiveContactGroup(CMD_CONTACT_GROUP_LIST)");
            if (const auto* group = Expect<CVsMsgComponentExt>(message)) {
                FC_LOG(16, kModule,
                       "  Group List -- cgid(" << group->Get_id() << "), cgname('" << group->m_name << "'), desc('"
                                               << group->m_desc << "')");
                GetEndPoint().OnReceiveContactGroup(GetToken(), ModifType::Add, group->Get_id(), group->m_name);
            }
            break;
        case CMD_GET_CONTACT_GROUPS_NONE:
            FC_LOG(4, kModule,
                   "HandleReceiveContactGroup(CMD_GET_CONTACT_GROUPS_NONE): WARNING: No other user on network!");
            GetEndPoint().OnReceiveContactGroup(GetToken(), kListEmpty);
            break;
        case CMD_GET_CONTACT_GROUPS_FAILED:
            FC_LOG(4, kModule, "HandleReceiveContactGroup(CMD_GET_CONTACT_GROUPS_FAILED): Error: Get CGRoup Failed");
            GetEndPoint().OnReceiveContactGroup(GetToken(), kListFailed);
            break;
        case CMD_ADD_CONTACT_GROUP_FAILED:
            FC_LOG(4, kModule, "HandleReceiveContactGroup(CMD_ADD_CONTACT_GROUP_FAILED): WARNING!");
            GetEndPoint().OnivpResponse(GetToken(), ResponseCode::AddContactGroup, ResponseResult::Failure);
            break;
        case CMD_DEL_CONTACT_GROUP_OK:
            FC_LOG(4, kModule, "HandleReceiveContactGroup(CMD_DEL_CONTACT_GROUP_OK)");
            if (const auto* deleted = Expect<CVsMsg1x8>(message)) {
                const auto id = static_cast<unsigned>(deleted->Get_request());
                GetEndPoint().OnReceiveContactGroup(GetToken(), ModifType::Remove, id, {});
            }
            break;
        default:
            FC_LOG_THROTTLED_HERE(
                2, kModule,
                "HandleReceiveContactGroup(DEFAULT): WARNING: GET USER: Message unknown: " << message.GetCommand());
    }
}

void CSessDataConnection::HandleReceiveContact(const CVsMessage& message) {
    FC_LOG(16, kModule, "CSessDataConnection::HandleReceiveContact");
    switch (message.GetCommand()) {
        case CMD_CONTACT_LIST:
            FC_LOG(8, kModule, "CSessDataConnection::HandleReceiveContact, Contact List");
            if (const auto* text = Expect<CVsMsgStr>(message)) HandleContactRecord(text->m_value);
            break;
        case CMD_GET_CONTACTS_NONE:
            FC_LOG_THROTTLED_HERE(2, kModule, "Error: CMD_GET_CONTACTS_NONE");
            GetEndPoint().OnReceiveContact(GetToken(), kListEmpty);
            break;
        case CMD_GET_CONTACTS_FAILED:
            FC_LOG(4, kModule, "WARNING: CMD_GET_CONTACTS_FAILED");
            GetEndPoint().OnReceiveContact(GetToken(), kListFailed);
            break;
        case CMD_ADD_CONTACT_FAILED:
            GetEndPoint().OnivpResponse(GetToken(), ResponseCode::AddContact, ResponseResult::Failure);
            break;
        case CMD_DEL_CONTACT_OK:
            if (const auto* deleted = Expect<CVsMsg1x8>(message)) {
                const auto id = static_cast<unsigned>(deleted->Get_request());
                GetEndPoint().OnReceiveContact(GetToken(), ModifType::Remove, id, 0, {});
            }
            break;
        default:
            FC_LOG_THROTTLED_HERE(2, kModule, "WARNING: GET USER: Message unknown: " << message.GetCommand());
    }
}

void CSessDataConnection::HandleContactRecord(const std::string& text) {
    FC_LOG(16, kModule, "CSessDataConnection::HandleReceiveContact");
    FC_LOG(16, kModule, "recv Contact:" << text);
    const auto record = TextRecord::FromPairs(text);
    const auto id = record.Unsigned("id");
    const auto groupId = record.Unsigned("cgid");
    const auto userName = record.Text("uname");
    FC_LOG(32, kModule, "Contact List, id:" << id << ",userName:" << userName << ",groupId:" << groupId);

    if (userName.starts_with(kInterfacePrefix)) {
        FC_LOG(32, kModule,
               "DEMO: it is an Interface (for Demo):" << id << ",InterfaceName:" << userName << ",groupId:" << groupId);
        GetEndPoint().OnReceiveChannelContact(GetToken(), CMD_CHANNEL_CONTACT_LIST, id, userName,
                                              record.Text("keyname"), kInterfacePermissions, 0, 0);
    }
    GetEndPoint().OnReceiveContact(GetToken(), ModifType::Add, id, groupId, text);
}

void CSessDataConnection::HandleContactFound(const CVsMessage& message) {
    if (message.GetCommand() != CMD_CONTACT_FOUND) {
        GetEndPoint().OnivpResponse(GetToken(), ResponseCode::FindContacts, ResponseResult::Failure);
    } else if (const auto* text = Expect<CVsMsgStr>(message)) {
        FC_LOG(16, kModule, "recv Contact:" << text->m_value);
        const auto record = TextRecord::FromPairs(text->m_value);
        GetEndPoint().OnReceiveContactFound(GetToken(), record.Unsigned("id"), record.Text("uname"), text->m_value);
    }
}

void CSessDataConnection::HandleContactICMode(const CVsMsgStr& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandleContactICMode(): response='" << message.m_value << "'");
    const auto record = TextRecord::FromPairs(message.m_value);
    const auto contactId = record.Unsigned("cid");
    const auto mode = static_cast<int>(record.Unsigned("mid"));
    FC_LOG(16, kModule, "Status Update, cid:" << contactId << ",nICMode:" << mode);
    GetEndPoint().OnReceiveContactICMode(GetToken(), contactId, mode);
}
