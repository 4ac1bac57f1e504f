// The answers to the four channel requests. Each is one record, "there is none" or "failed".

#include "protocols/session/handler_support.h"
#include "protocols/session/session_connection.h"
#include "protocols/session/text_record.h"

using enum CVsMessage::Command;
using namespace session;
using Presence::permission_t;

namespace {

/// The channel id of an answer without a record.
constexpr unsigned kNoChannel = 0xFFFFFFFF;

/// A number that a record does not give.
constexpr int kNotGiven = -1;

constexpr std::string_view kRemoveFlag = "remove";

/// The answers to one request, and their log texts. The peer decides how often the empty answers come, so each of
/// their texts has a throttle of its own.
struct Family {
    CVsMessage::Command record;
    CVsMessage::Command none;
    CVsMessage::Command failed;
    const char* entryText;
    const char* noneText;
    const char* failedText;
    const char* unknownText;
    mutable LogThrottle noneLines{};
    mutable LogThrottle failedLines{};
};

const Family kAvailableChannels{
    CMD_AVAILABLE_CHANNEL_LIST,
    CMD_GET_AVAILABLE_CHANNELS_NONE,
    CMD_GET_AVAILABLE_CHANNELS_FAILED,
    "CSessDataConnection::HandleAvailableChannel()",
    "HandleChannelConfList(): CMD_GET_AVAILABLE_CHANNELS_NONE",
    "HandleConfs(): ERROR: CMD_GET_AVAILABLE_CHANNELS_FAILED",
    "WARNING:Unknown Available Channels Cmd(",
};

const Family kChannelContacts{
    CMD_CHANNEL_CONTACT_LIST,
    CMD_GET_CHANNEL_CONTACTS_NONE,
    CMD_GET_CHANNEL_CONTACTS_FAILED,
    "CSessDataConnection::HandleObservedChannels()",
    "HandleChannelContact(): CMD_GET_CHANNEL_CONTACTS_NONE",
    "HandleChannelContact(): ERROR: CMD_GET_CHANNEL_CONTACTS_FAILED",
    "WARNING:Unknown HandleChannelContacts Cmd(",
};

const Family kChannelConfigurations{
    CMD_CHANNEL_CONFIGURATION_LIST,
    CMD_GET_CHANNEL_CONFIGURATIONS_NONE,
    CMD_GET_CHANNEL_CONFIGURATIONS_FAILED,
    "CSessDataConnection::HandleChannelConfigurations()",
    "HandleChannelConfList(): CMD_GET_CHANNEL_CONFIGURATIONS_NONE",
    "HandleConfs(): ERROR: CMD_CHANNEL_CONFIGURATIONS_FAILED",
    "WARNING:Unknown Channels Configurations Cmd(",
};

const Family kChannelConferences{
    CMD_CHANNEL_CONFERENCE_LIST,
    CMD_GET_CHANNEL_CONFERENCES_NONE,
    CMD_GET_CHANNEL_CONFERENCES_FAILED,
    "CSessDataConnection::HandleChannelConfs()",
    "HandleChannelConfList(): CMD_GET_CHANNEL_CONFERENCES_NONE",
    "HandleConfs(): ERROR: CMD_GET_CHANNEL_CONFERENCES_FAILED",
    "WARNING:Unknown Channel CONFERENCES LIST Cmd(",
};

struct Answer {
    int code = 0;
    bool empty = false;                           ///< "There is none", or "failed".
    const CVsMsgComponentExt* channel = nullptr;  ///< Its name is the record.
};

/// Logs and sorts an answer. One that is neither empty nor has a channel is to be dropped.
Answer ReadAnswer(const Family& family, const CVsMessage& message) {
    FC_LOG(8, kModule, family.entryText);
    const auto command = message.GetCommand();
    Answer answer{.code = static_cast<int>(command)};
    if (command == family.record) {
        answer.channel = Expect<CVsMsgComponentExt>(message);
    } else if (command == family.none || command == family.failed) {
        const bool none = command == family.none;
        FC_LOG_THROTTLED(none ? family.noneLines : family.failedLines, 2, kModule,
                         (none ? family.noneText : family.failedText));
        answer.empty = true;
    } else {
        FC_LOG_THROTTLED_HERE(2, kModule, family.unknownText << answer.code << ")");
    }
    return answer;
}

}  // namespace

void CSessDataConnection::HandleAvailableChannel(const CVsMessage& message) {
    const auto answer = ReadAnswer(kAvailableChannels, message);
    if (answer.empty) GetEndPoint().OnReceiveAvailableChannel(GetToken(), answer.code, kNoChannel, {}, kNotGiven, {});
    if (!answer.channel) return;

    const auto& channel = *answer.channel;
    const auto record = TextRecord::FromTokens(channel.m_name, {"displayName", "direction", "status", "extraParam"});
    const auto name = record.Text("displayName");
    const auto status = record.Integer("status", kNotGiven);
    const auto extraParam = record.Text("extraParam");
    FC_LOG(16, kModule,
           "HandleAvailableChannel(): (" << channel.Get_id() << "), displayName('" << name << "'), direction("
                                         << record.Integer("direction", kNotGiven) << "), status(" << status
                                         << "), extraParam('" << extraParam << "'), desc('" << channel.m_desc << "')");
    GetEndPoint().OnReceiveAvailableChannel(GetToken(), answer.code, channel.Get_id(), name, status, extraParam);
}

void CSessDataConnection::HandleChannelContact(const CVsMessage& message) {
    const auto answer = ReadAnswer(kChannelContacts, message);
    if (answer.empty) {
        GetEndPoint().OnReceiveChannelContact(GetToken(), answer.code, kNoChannel, {}, {}, permission_t::None, 0, 0);
    }
    if (!answer.channel) return;

    const auto& channel = *answer.channel;
    FC_LOG(16, kModule, "CSessDataConnection::HandleChannelContact(): '" << channel.m_name << "'");
    const auto record = TextRecord::FromTokens(
        channel.m_name, {"displayName", "keyname", "permissions", "status", "cadd"}, {kRemoveFlag});
    if (record.Has(kRemoveFlag)) {
        FC_LOG_THROTTLED_HERE(2, kModule, "WARNING: Recv Cmd to REMOVE channelContact, not yet implemented.");
        return;
    }
    const auto name = record.Text("displayName");
    const auto permissions = record.Integer("permissions", 0);
    const IVPAddress address{record.Text("cadd")};
    FC_LOG(16, kModule,
           "HandleObservedChannels(): Received Observed Channel("
               << channel.Get_id() << "), displayName('" << name << "'), permissions(" << permissions << "), desc('"
               << channel.m_desc << "'), address(" << address << ")");
    GetEndPoint().OnReceiveChannelContact(GetToken(), answer.code, channel.Get_id(), name, record.Text("keyname"),
                                          static_cast<permission_t>(permissions), record.Integer("status", kNotGiven),
                                          address.value);
}

void CSessDataConnection::HandleChannelConfiguration(const CVsMessage& message) {
    const auto answer = ReadAnswer(kChannelConfigurations, message);
    if (answer.empty) {
        GetEndPoint().OnReceiveChannelConfiguration(GetToken(), answer.code, kNoChannel, {}, {}, {}, {}, 0, 0, 0);
    }
    if (!answer.channel) return;

    const auto& channel = *answer.channel;
    const TextRecord::Keys keys{"loginName", "loginPassword", "displayName",  "keyname",   "direction",
                                "portIndex", "autoConnect",   "configParams", "extraParam"};
    FC_LOG(16, kModule,
           "CSessDataConnection::HandleChannelsConfigurations(): '"
               << TextRecord::WithoutValue(channel.m_name, "loginPassword", keys) << "'");
    const auto record = TextRecord::FromTokens(channel.m_name, keys);
    const auto name = record.Text("displayName");
    const auto direction = record.Integer("direction", kNotGiven);
    const auto portIndex = record.Integer("portIndex", kNotGiven);
    const auto autoConnect = record.Integer("autoConnect", 0);
    FC_LOG(16, kModule,
           "HandleChannelsConfigurations(): Received Channel Configuration("
               << channel.Get_id() << "), displayName('" << name << "'), direction(" << direction << "), portIndex("
               << portIndex << "), autoConnect(" << autoConnect << ")");
    GetEndPoint().OnReceiveChannelConfiguration(GetToken(), answer.code, channel.Get_id(), record.Text("loginName"),
                                                record.Text("loginPassword"), name, record.Text("keyname"), direction,
                                                portIndex, autoConnect);
}

void CSessDataConnection::HandleChannelConference(const CVsMessage& message) {
    const auto answer = ReadAnswer(kChannelConferences, message);
    if (answer.empty) {
        // This one answer is reported by its negated code.
        const int code = message.GetCommand() == CMD_GET_CHANNEL_CONFERENCES_NONE ? -answer.code : answer.code;
        GetEndPoint().OnReceiveChannelConference(GetToken(), code, kNoChannel, 0, {}, permission_t::None);
    }
    if (!answer.channel) return;

    const auto& channel = *answer.channel;
    FC_LOG(16, kModule, "CSessDataConnection::HandleChannelConfs(): '" << channel.m_name << "'");
    const auto record = TextRecord::FromTokens(channel.m_name, {"confId", "displayName", "permissions"}, {kRemoveFlag});
    if (record.Has(kRemoveFlag)) return;
    const auto conferenceId = record.Hexadecimal("confId");
    const auto name = record.Text("displayName");
    const auto permissions = record.Integer("permissions", 0);
    FC_LOG(16, kModule,
           "HandleChannelConfs(): Received conf for channelid("
               << channel.Get_id() << "), confId(" << conferenceId << "), displayName('" << name << "'), permissions("
               << permissions << "), desc('" << channel.m_desc << "')");
    GetEndPoint().OnReceiveChannelConference(GetToken(), answer.code, channel.Get_id(), conferenceId, name,
                                             static_cast<permission_t>(permissions));
}
