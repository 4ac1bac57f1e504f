// The messages about the session itself: its servers, partition and role, its user's account, and its end.

#include "foundation/strings.h"
#include "protocols/session/handler_support.h"
#include "protocols/session/session_connection.h"
#include "protocols/session/text_record.h"

using enum CVsMessage::Command;
using namespace session;

namespace {

/// The entry of a partition or role list, logged behind `prefix`.
const CVsMsgComponentExt* ReadEntry(const CVsMessage& message, const char* prefix) {
    const auto* entry = Expect<CVsMsgComponentExt>(message);
    if (entry) FC_LOG(16, kModule, prefix << entry->Get_id() << ",name:" << entry->m_name << ",desc:" << entry->m_desc);
    return entry;
}

}  // namespace

void CSessDataConnection::HandleAuthenticated(const CVsMsg2x8& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandleAuthenticated()");
    const Presence::ServerKey server{static_cast<std::uint32_t>(message.Get_value1())};
    const auto address = message.Get_value2();
    FC_LOG(16, kModule,
           "CSessDataConnection::HandleAuthenticated()" << server << ",uIVPAddress:" << UInt64ToString(address, 16));
    FC_LOG(16, kModule, "CSessDataConnection::HandleAuthenticated: connToken=" << GetToken());
    GetEndPoint().OnReceiveAuthentication(GetToken(), server, address);
}

void CSessDataConnection::HandleServerList(const CVsMsgServerList& list) {
    for (const auto& item : list.GetPayloadList()) GetEndPoint().OnReceiveServer(GetToken(), item);
}

void CSessDataConnection::HandleUpdateServerUp(const CVsMessage&) {
    GetEndPoint().OnReceiveUpdateServerUp(GetToken());
}

void CSessDataConnection::HandlePartitions(const CVsMessage& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandlePartitions");
    if (message.GetCommand() == CMD_GET_PARTITIONS_NONE) {
        FC_LOG(4, kModule, "ERROR: CMD_GET_PARTITIONS_NONE");
        GetEndPoint().OnReceivePartition(GetToken(), kListEmpty);
    } else if (message.GetCommand() == CMD_GET_PARTITIONS_FAILED) {
        FC_LOG(4, kModule, "ERROR: CMD_GET_PARTITIONS_FAILED");
        GetEndPoint().OnReceivePartition(GetToken(), kListFailed);
    } else if (const auto* entry = ReadEntry(message, "Partition List, id:")) {
        GetEndPoint().OnReceivePartition(GetToken(), entry->Get_id(), entry->m_name, entry->m_desc);
    }
}

void CSessDataConnection::HandleJoinPartition(const CVsMessage& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandleJoinPartition");
    if (message.GetCommand() == CMD_JOIN_PARTITION_OK) {
        FC_LOG(8, kModule, "Join Partition OK");
        Request(CMD_GET_ROLES, 0U);
    } else {
        FC_LOG(4, kModule, "ERROR:JOIN Partition FAILED");
    }
}

void CSessDataConnection::HandleRole(const CVsMessage& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandleRole");
    if (message.GetCommand() == CMD_GET_ROLES_NONE) {
        FC_LOG(4, kModule, "ERROR: CMD_GET_ROLES_NONE");
        GetEndPoint().OnReceiveRole(GetToken(), kListEmpty);
    } else if (message.GetCommand() == CMD_GET_ROLES_FAILED) {
        FC_LOG(4, kModule, "ERROR: CMD_GET_ROLES_FAILED");
        GetEndPoint().OnReceiveRole(GetToken(), kListFailed);
    } else if (const auto* entry = ReadEntry(message, "Group List, id:")) {
        GetEndPoint().OnReceiveRole(GetToken(), entry->Get_id(), entry->m_name, entry->m_desc);
    }
}

void CSessDataConnection::HandleJoinRole(const CVsMessage& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandleJoinRole");
    if (message.GetCommand() == CMD_JOIN_ROLE_OK) {
        FC_LOG(8, kModule, "Join Role OK");
        GetEndPoint().OnReceiveRole(GetToken(), kActionDone);
    } else {
        FC_LOG(4, kModule, "ERROR:JOIN ROLES FAILED");
        GetEndPoint().OnReceiveRole(GetToken(), kActionFailed);
    }
}

void CSessDataConnection::HandleUpdateConfigRole(const CVsMessage&) {
    GetEndPoint().OnReceiveUpdateConfigRole(GetToken());
}

void CSessDataConnection::HandlePreferences(const CVsMessage& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandlePreferences");
    if (message.GetCommand() == CMD_GET_PREFERENCES_FAILED) {
        FC_LOG_THROTTLED_HERE(2, kModule, "ERROR: CMD_GET_PREFERENCES_FAILED");
        GetEndPoint().OnReceivePreferences(GetToken(), {});
    } else if (const auto* text = Expect<CVsMsgStr>(message)) {
        GetEndPoint().OnReceivePreferences(GetToken(), text->m_value);
    }
}

void CSessDataConnection::HandleChangePassword(const CVsMessage& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandleChangePassword");
    const bool changed = message.GetCommand() == CMD_CHANGE_PASSWORD_OK;
    GetEndPoint().OnReceiveChangePw(GetToken(), changed ? ResponseResult::Success : ResponseResult::Failure);
}

void CSessDataConnection::HandleAltCredential(const CVsMessage& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandleAltCredential()");
    TextRecord record;
    if (message.GetCommand() == CMD_GET_ALTCREDENTIALS_NO_AUTH) {
        FC_LOG(16, kModule, "CMD_GET_ALTCREDENTIALS_NO_AUTH");
    } else if (message.GetCommand() == CMD_GET_ALTCREDENTIALS_FAILED) {
        FC_LOG(16, kModule, "CMD_GET_ALTCREDENTIALS_FAILED");
    } else {
        FC_LOG(16, kModule, "CMD_GET_ALTCREDENTIALS_OK");
        const auto* text = Expect<CVsMsgStr>(message);
        if (!text) return;
        record = TextRecord::FromPairs(text->m_value);
    }

    std::string extra;
    for (const auto& pair : record.Pairs()) {
        if (pair.key != "hostname" && pair.key != "uname" && pair.key != "passwd") extra += pair.whole;
    }
    GetEndPoint().OnReceiveAltCredentials(GetToken(), static_cast<int>(message.GetCommand()), record.Text("hostname"),
                                          record.Text("uname"), record.Text("passwd"), extra);
}

void CSessDataConnection::HandleForceDisconnect(const CVsMsgStr& message) {
    FC_LOG(8, kModule, "CSessDataConnection::HandleForceDisconnect(): reason:'" << message.m_value << "'");
    const auto record = TextRecord::FromPairs(message.m_value);
    GetEndPoint().OnReceiveForceDisconnect(GetToken(), record.Text("reason"), record.Text("codec"));
}

void CSessDataConnection::HandleError(const CVsMessage&) {
    FC_LOG_THROTTLED_HERE(2, kModule, "CSessDataConnection::HandleError");
}

void CSessDataConnection::HandleUseEncryptionKey(const CVsMessage&) {
    FC_LOG(8, kModule, "HandleUseEncryptionKey(UNSUPPORTED MESSAGE) - token=" << GetToken());
}

void CSessDataConnection::HandleUpdateClientMaster(const CVsMsgComponent& message) {
    FC_LOG(8, kModule,
           "HandleUpdateClientMaster(UNSUPPORTED MESSAGE) - token=" << GetToken() << ", message=" << message);
}

void CSessDataConnection::HandleUnknownMessage(const CVsMessage& message) {
    GetEndPoint().OnReceiveUnknownMessage(GetToken(), message);
}
