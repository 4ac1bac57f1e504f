#include "messages/message_factory.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "foundation/logging/log_throttle.h"
#include "messages/list_messages.h"
#include "messages/named_messages.h"
#include "messages/value_messages.h"

namespace {

using enum CVsMessage::Command;

constexpr const char* kModule = "VsMsg";

/// A message class and the commands that it carries.
struct MessageClass {
    const std::type_info* type;
    std::unique_ptr<CVsMessage> (*decode)(const CVsMessage& header, CVsMessage::Bytes payload);
    std::vector<std::uint32_t> commands;
};

template <class Message>
std::unique_ptr<CVsMessage> Decode(const CVsMessage& header, CVsMessage::Bytes payload) {
    return std::make_unique<Message>(header, payload);
}

/// A reply that says everything with its code is taken whatever follows the header.
template <>
std::unique_ptr<CVsMessage> Decode<CVsMessage>(const CVsMessage& header, CVsMessage::Bytes) {
    return std::make_unique<CVsMessage>(header);
}

template <class Message>
MessageClass Class(std::initializer_list<std::uint32_t> commands) {
    return {&typeid(Message), &Decode<Message>, commands};
}

// A bare number is a command of the servers that means nothing to a client: it is decoded and reported as unknown.
// clang-format off
std::vector<MessageClass> MakeClasses() {
    return {
        Class<CVsMsgConferenceList>({CMD_CONF_LIST}),
        Class<CVsMsgConferenceLinkList>({CMD_CONF_LINKS_LIST, CMD_CONF_LINKS_IFB}),
        Class<CVsMsgServerList>({CMD_SERVER_LIST, CMD_ADD_UPDATE_SERVER, CMD_DELETE_SERVER}),
        Class<CVsMsgComponent>({CMD_FC_UPDATE_CLIENT_MASTER, 1202, 6020, 17002}),
        Class<CVsMsgParticipantList>({
            CMD_CONF_PARTICIPANT_LIST, CMD_UPDATE_CONF_PARTICIPANT, CMD_CONF_CALL_FROM_PARTICIPANT,
            CMD_CONF_RMK_FROM_PARTICIPANT, CMD_CONF_EVENTS_FROM_PARTICIPANT}),
        Class<CVsMsg3x8>({CMD_GENERIC_3X8}),
        Class<CVsMsgAuthentication>({CMD_ROUTER_AUTHENTICATED}),
        Class<CVsMsgEvent>({CMD_LOG_EVENT}),
        Class<CVsMsgChangePassword>({CMD_CHANGE_PASSWORD}),
        Class<CVsMsgClientStatus>({CMD_TC_UPDATE_CLIENT_STATUS}),
        Class<CVsMsgSetParticipantDisplayName>({CMD_TC_SET_CLIENT_DISPLAY_NAME}),
        Class<CVsMsgChat>({CMD_CHAT_MESSAGE, CMD_CHAT_TYPING}),
        Class<CVsMsgBytes>({CMD_RAW_DATA}),
        Class<CVsMsgStr>({
            CMD_GET_ALTCREDENTIALS_OK, CMD_DIAL_EXTENSION, CMD_ADD_CONTACT_GROUP, CMD_CONTACT_LIST, CMD_ADD_CONTACT,
            CMD_FIND_CONTACTS, CMD_CONTACT_FOUND, CMD_FC_SET_CLIENT_DISPLAY_NAME, CMD_UPDATE_CONTACT_IC_MODE,
            CMD_PREFERENCES, CMD_FORCE_DISCONNECT, CMD_USE_ENCRYPTION_KEY, CMD_USE_ENCRYPTION_KEY_OK,
            CMD_USE_ENCRYPTION_KEY_FAILED, CMD_ADD_CHANNEL_TO_CONFIGURATION, CMD_DELETE_CHANNEL_FROM_CONFIGURATION,
            1250, 10058, 10062, 17005, 17009, 18020}),
        Class<CVsMsgInvite>({
            CMD_CONF_INVITE, CMD_CONF_ACCEPT, CMD_CONF_REJECT, CMD_CONF_TIMED_OUT, CMD_CONF_CANCEL_INVITE,
            CMD_CONF_ABORT_INCOMING, CMD_CONF_ABORT_OUTGOING, CMD_CONF_INVITE_FORCED}),
        Class<CVsMsg1x4>({
            CMD_GET_ALTCREDENTIALS, CMD_GET_PARTITIONS, CMD_JOIN_PARTITION, CMD_GET_ROLES, CMD_JOIN_ROLE, CMD_ERROR,
            CMD_ERROR_FAILED, CMD_GET_CONTACT_GROUPS, CMD_DEL_CONTACT_GROUP, CMD_GET_CONTACT_LIST, CMD_DEL_CONTACT,
            CMD_GET_CONFS, CMD_GET_CONF_LINKS, CMD_UPDATE_CONFIG_ROLE, CMD_CHANGE_PARTICIPANT_ROLE,
            CMD_CONTACT_IC_MODE, CMD_SET_IC_MODE, CMD_GET_PREFERENCES, CMD_GET_PREFERENCES_FAILED, CMD_SET_PTT,
            CMD_UPDATE_SERVER_UP, CMD_UPDATE_EXTERNAL_CONNECTION_STATUS, CMD_GET_AVAILABLE_CHANNELS,
            CMD_GET_CHANNEL_CONTACTS, CMD_GET_CHANNEL_CONFIGURATIONS, CMD_GET_CHANNEL_CONFERENCES,
            1200, 1205, 10057, 10060, 18000, 18005}),
        Class<CVsMsg2x4>({CMD_UPDATE_PARTICIPANT_EVENTS, 7025}),
        Class<CVsMsg4x4>({CMD_FC_UPDATE_CLIENT_STATUS}),
        Class<CVsMsg1x8>({
            CMD_DEL_CONTACT_GROUP_OK, CMD_DEL_CONTACT_OK, CMD_UPDATE_CONF_RMK, CMD_UPDATE_CONF_RMK_OK,
            CMD_UPDATE_CONF_RMK_FAILED, 13000, 13002}),
        Class<CVsMsg2x8>({CMD_AUTHENTICATED, 10007, 10010}),
        Class<CVsMsg8_4>({
            CMD_UPDATE_CONF_STATUS, CMD_UPDATE_CONF_STATUS_OK, CMD_UPDATE_CONF_STATUS_FAILED, CMD_UPDATE_CONF_VOLUME,
            CMD_UPDATE_CONF_VOLUME_OK, CMD_UPDATE_CONF_VOLUME_FAILED, CMD_UPDATE_CONF_CALL, CMD_UPDATE_CONF_CALL_OK,
            CMD_UPDATE_CONF_CALL_FAILED, CMD_UPDATE_CONF_TALK_EVENT, CMD_UPDATE_CONF_CONTROL_EVENT, 17000}),
        Class<CVsMsg8_4_4>({8050, 8200}),
        Class<CVsMsgSipRoute>({CMD_SIP_ROUTE}),
        Class<CVsMsg3x4>({CMD_GENERIC_3X4}),
        Class<CVsMsg4x8>({CMD_GENERIC_4X8}),
        Class<CVsMsg5x8>({CMD_GENERIC_5X8}),
        Class<CVsMsgComponentExt>({
            CMD_GENERIC_COMPONENT, CMD_PARTITION_LIST, CMD_ROLE_LIST, CMD_CONTACT_GROUP_LIST,
            CMD_AVAILABLE_CHANNEL_LIST, CMD_CHANNEL_CONTACT_LIST, CMD_CHANNEL_CONFIGURATION_LIST,
            CMD_CHANNEL_CONFERENCE_LIST}),
        Class<CVsMsgComponentWithAssts>({CMD_GENERIC_COMPONENT_WITH_ASSETS}),
        Class<CVsMessage>({
            CMD_CHANGE_PASSWORD_OK, CMD_CHANGE_PASSWORD_FAILED, CMD_GET_ALTCREDENTIALS_NO_AUTH,
            CMD_GET_ALTCREDENTIALS_FAILED, CMD_GET_PARTITIONS_NONE, CMD_GET_PARTITIONS_FAILED, CMD_JOIN_PARTITION_OK,
            CMD_JOIN_PARTITION_FAILED, CMD_GET_ROLES_NONE, CMD_GET_ROLES_FAILED, CMD_JOIN_ROLE_OK,
            CMD_JOIN_ROLE_FAILED, CMD_ERROR_OK, CMD_DIAL_EXTENSION_OK, CMD_DIAL_EXTENSION_FAILED,
            CMD_GET_CONTACT_GROUPS_NONE, CMD_GET_CONTACT_GROUPS_FAILED, CMD_ADD_CONTACT_GROUP_FAILED,
            CMD_GET_CONTACTS_NONE, CMD_GET_CONTACTS_FAILED, CMD_ADD_CONTACT_FAILED, CMD_DEL_CONTACT_FAILED,
            CMD_FIND_CONTACTS_NONE, CMD_FIND_CONTACTS_FAILED, CMD_UPDATE_USER_STATUS_OK, CMD_UPDATE_USER_STATUS_FAILED,
            CMD_SET_PTT_OK, CMD_SET_PTT_FAILED, CMD_GET_AVAILABLE_CHANNELS_NONE, CMD_GET_AVAILABLE_CHANNELS_FAILED,
            CMD_GET_CHANNEL_CONTACTS_NONE, CMD_GET_CHANNEL_CONTACTS_FAILED, CMD_GET_CHANNEL_CONFIGURATIONS_NONE,
            CMD_GET_CHANNEL_CONFIGURATIONS_FAILED, CMD_GET_CHANNEL_CONFERENCES_NONE,
            CMD_GET_CHANNEL_CONFERENCES_FAILED}),
    };
}
// clang-format on

const MessageClass* FindClass(CVsMessage::Command command) {
    // Never destroyed: the IVP thread may still be receiving while the process exits.
    static const auto& classes = *new std::vector<MessageClass>(MakeClasses());
    for (const auto& entry : classes) {
        if (std::ranges::find(entry.commands, std::uint32_t{command}) != entry.commands.end()) return &entry;
    }
    return nullptr;
}

void LogUnsupported(CVsMessage::Command command) {
    if (command == CMD_NONE) {
        FC_LOG_THROTTLED_HERE(2, kModule, "Create(): The message's command value was not initialized.");
    } else {
        FC_LOG(8, kModule,
               "Create(): The command(" << static_cast<std::int32_t>(command)
                                        << ") received is currently not supported in this version.");
    }
}

}  // namespace

std::unique_ptr<CVsMessage> CVsMsgCreator::Create(std::span<const std::uint8_t> encoded) {
    auto rest = encoded;
    try {
        const CVsMessage header{encoded};
        // The header's shortest form cannot be longer than the bytes that it was decoded from.
        rest = encoded.subspan(header.HeaderSize());
        if (const auto* messageClass = FindClass(header.GetCommand())) {
            auto message = messageClass->decode(header, rest);
            FC_LOG(32, kModule, "Create(): " << *message);
            return message;
        }
        LogUnsupported(header.GetCommand());
    } catch (const std::exception&) {
        // Reported like an unknown command.
    }
    FC_LOG_THROTTLED_HERE(2, kModule, "Create(): Invalid byte stream: " << rest.size());
    return nullptr;
}

bool CVsMsgCreator::Makes(CVsMessage::Command command, const std::type_info& type) {
    const auto* messageClass = FindClass(command);
    return messageClass && *messageClass->type == type;
}
