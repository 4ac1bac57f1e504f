#include "protocols/session/session_connection.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

#include "messages/data_frame.h"
#include "messages/message_factory.h"
#include "protocols/session/handler_support.h"

using enum CVsMessage::Command;
using session::kModule;

/// Knows which handler takes which command, and lets no handler read a message of another class than it expects.
class CSessDataConnection::Dispatcher {
public:
    Dispatcher();

    void Dispatch(CSessDataConnection& connection, IVPAddress sender, const CVsMessage& message) const {
        const auto route = routes_.find(message.GetCommand());
        if (route == routes_.end()) {
            connection.HandleUnknownMessage(message);
        } else if (route->second) {
            route->second(connection, sender, message);
        }
    }

private:
    using Session = CSessDataConnection;
    using Commands = std::initializer_list<CVsMessage::Command>;
    using Route = std::function<void(Session&, IVPAddress sender, const CVsMessage&)>;

    template <class Message>
    void Add(void (Session::*handler)(const Message&), Commands commands) {
        AddRoute(commands, [handler](Session& connection, IVPAddress, const CVsMessage& message) {
            if (const auto* typed = session::Expect<Message>(message)) (connection.*handler)(*typed);
        });
    }

    template <class Message>
    void Add(void (Session::*handler)(IVPAddress, const Message&), Commands commands) {
        AddRoute(commands, [handler](Session& connection, IVPAddress sender, const CVsMessage& message) {
            if (const auto* typed = session::Expect<Message>(message)) (connection.*handler)(sender, *typed);
        });
    }

    void Ignore(Commands commands) { AddRoute(commands, {}); }

    void AddRoute(Commands commands, const Route& route) {
        for (const auto command : commands) routes_.emplace(command, route);
    }

    std::map<CVsMessage::Command, Route> routes_;
};

CSessDataConnection::Dispatcher::Dispatcher() {
    Add(&Session::HandleAuthenticated, {CMD_AUTHENTICATED});
    Add(&Session::HandleServerList, {CMD_SERVER_LIST, CMD_ADD_UPDATE_SERVER});
    Ignore({CMD_DELETE_SERVER});
    Add(&Session::HandleUpdateServerUp, {CMD_UPDATE_SERVER_UP});
    Add(&Session::HandlePartitions, {CMD_PARTITION_LIST, CMD_GET_PARTITIONS_NONE, CMD_GET_PARTITIONS_FAILED});
    Add(&Session::HandleJoinPartition, {CMD_JOIN_PARTITION_OK, CMD_JOIN_PARTITION_FAILED});
    Add(&Session::HandleRole, {CMD_ROLE_LIST, CMD_GET_ROLES_NONE, CMD_GET_ROLES_FAILED});
    Add(&Session::HandleJoinRole, {CMD_JOIN_ROLE_OK, CMD_JOIN_ROLE_FAILED});
    Add(&Session::HandleUpdateConfigRole, {CMD_UPDATE_CONFIG_ROLE});
    Add(&Session::HandlePreferences, {CMD_PREFERENCES, CMD_GET_PREFERENCES_FAILED});
    Add(&Session::HandleChangePassword, {CMD_CHANGE_PASSWORD_OK, CMD_CHANGE_PASSWORD_FAILED});
    Add(&Session::HandleAltCredential,
        {CMD_GET_ALTCREDENTIALS_OK, CMD_GET_ALTCREDENTIALS_NO_AUTH, CMD_GET_ALTCREDENTIALS_FAILED});
    Add(&Session::HandleForceDisconnect, {CMD_FORCE_DISCONNECT});
    Add(&Session::HandleError, {CMD_ERROR, CMD_ERROR_OK, CMD_ERROR_FAILED});
    Add(&Session::HandleUseEncryptionKey, {CMD_USE_ENCRYPTION_KEY});
    Add(&Session::HandleUpdateClientMaster, {CMD_FC_UPDATE_CLIENT_MASTER});

    Add(&Session::HandleConfs, {CMD_CONF_LIST});
    Add(&Session::HandleConfLinks, {CMD_CONF_LINKS_LIST, CMD_CONF_LINKS_IFB});
    Add(&Session::HandleConfUpdate, {CMD_UPDATE_CONF_STATUS_OK, CMD_UPDATE_CONF_STATUS_FAILED,
                                     CMD_CONF_PARTICIPANT_LIST, CMD_UPDATE_CONF_PARTICIPANT});
    Add(&Session::HandleConfUpdateCall,
        {CMD_CONF_CALL_FROM_PARTICIPANT, CMD_UPDATE_CONF_CALL_OK, CMD_UPDATE_CONF_CALL_FAILED});
    Add(&Session::HandleConfUpdateEvents, {CMD_CONF_EVENTS_FROM_PARTICIPANT});
    Add(&Session::HandleConfUpdateRMK,
        {CMD_CONF_RMK_FROM_PARTICIPANT, CMD_UPDATE_CONF_RMK_OK, CMD_UPDATE_CONF_RMK_FAILED});
    Add(&Session::HandleDialExtension, {CMD_DIAL_EXTENSION_OK, CMD_DIAL_EXTENSION_FAILED});
    Add(&Session::HandlePTT, {CMD_SET_PTT_OK, CMD_SET_PTT_FAILED});

    Add(&Session::HandleStatusUpdate, {CMD_TC_UPDATE_CLIENT_STATUS});
    Add(&Session::HandleStatusUpdateResult, {CMD_UPDATE_USER_STATUS_OK, CMD_UPDATE_USER_STATUS_FAILED});
    Add(&Session::HandleSetDisplayName, {CMD_TC_SET_CLIENT_DISPLAY_NAME});
    for (const auto& kind : session::kInviteKinds) Add(&Session::HandleInvitation, {kind.command});
    Add(&Session::HandleChatMsg, {CMD_CHAT_MESSAGE, CMD_CHAT_TYPING});
    Add(&Session::HandleRawData, {CMD_RAW_DATA});

    Add(&Session::HandleReceiveContactGroup,
        {CMD_CONTACT_GROUP_LIST, CMD_GET_CONTACT_GROUPS_NONE, CMD_GET_CONTACT_GROUPS_FAILED,
         CMD_ADD_CONTACT_GROUP_FAILED, CMD_DEL_CONTACT_GROUP, CMD_DEL_CONTACT_GROUP_OK});
    Add(&Session::HandleReceiveContact,
        {CMD_CONTACT_LIST, CMD_GET_CONTACTS_NONE, CMD_GET_CONTACTS_FAILED, CMD_ADD_CONTACT_FAILED, CMD_DEL_CONTACT,
         CMD_DEL_CONTACT_OK, CMD_DEL_CONTACT_FAILED});
    Add(&Session::HandleContactFound, {CMD_CONTACT_FOUND, CMD_FIND_CONTACTS_NONE, CMD_FIND_CONTACTS_FAILED});
    Add(&Session::HandleContactICMode, {CMD_CONTACT_IC_MODE, CMD_UPDATE_CONTACT_IC_MODE});

    Add(&Session::HandleAvailableChannel,
        {CMD_AVAILABLE_CHANNEL_LIST, CMD_GET_AVAILABLE_CHANNELS_NONE, CMD_GET_AVAILABLE_CHANNELS_FAILED});
    Add(&Session::HandleChannelContact,
        {CMD_CHANNEL_CONTACT_LIST, CMD_GET_CHANNEL_CONTACTS_NONE, CMD_GET_CHANNEL_CONTACTS_FAILED});
    Add(&Session::HandleChannelConfiguration,
        {CMD_CHANNEL_CONFIGURATION_LIST, CMD_GET_CHANNEL_CONFIGURATIONS_NONE, CMD_GET_CHANNEL_CONFIGURATIONS_FAILED});
    Add(&Session::HandleChannelConference,
        {CMD_CHANNEL_CONFERENCE_LIST, CMD_GET_CHANNEL_CONFERENCES_NONE, CMD_GET_CHANNEL_CONFERENCES_FAILED});
}

CSessDataConnection::CSessDataConnection(CDataEndPoint& endpoint, DataToken token, std::shared_ptr<IVPConnection> call)
    : IvpDataConnection(endpoint, token, std::move(call)) {
    FC_LOG(16, kModule, "CSessDataConnection:: Instantiating a new Sess data Connection...");
}

CSessDataConnection::~CSessDataConnection() {
    FC_LOG(16, kModule, "CSessDataConnection:: Destruction complete");
}

void CSessDataConnection::OnReceive(std::span<const std::uint8_t> bytes) {
    FC_LOG(64, kModule, "CSessDataConnection::OnReceive(): size=" << bytes.size());
    if (bytes.data() == nullptr) return;

    const IVP_DataFrame frame{bytes};
    std::unique_ptr<CVsMessage> message;
    if (frame.HasAddresses()) {
        FC_LOG(32, kModule,
               "CSessDataConnection::OnReceive() from " << frame.Source() << " to " << frame.Destination());
        message = CVsMsgCreator::Create(frame.Message());
    }
    if (!message) {
        FC_LOG(16, kModule, "VSMXIvpCall: Invalid message supplied by Sender");
        return;
    }

    // Never destroyed: the IVP thread may still be receiving while the process exits.
    static const auto& dispatcher = *new Dispatcher;
    dispatcher.Dispatch(*this, frame.Source(), *message);
}
