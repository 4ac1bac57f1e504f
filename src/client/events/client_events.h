#pragma once

#include <cstdint>
#include <string>

#include "client/events/client_event.h"

// Every event that the client raises: its fields, then the event that carries them.

enum class ConferenceSignal : int { Call = 1, Talk = 2, Control = 3, Rmk = 5 };

struct NoFields {};

/// The server has authenticated the connection.
struct PresenceServerOnLineFields {
    std::uint32_t serverId = 0;
    std::uint64_t serverAddress = 0;  ///< An IVP address.
};
using ICPresenceServerOnLine = ConnectionEventOf<ClientEventType::PresenceServerOnLine, PresenceServerOnLineFields>;

/// The data link became ready, or its call ended.
struct DataConnectionStatusFields {
    bool ready = false;
    int disconnectReason = 0;  ///< 0 to 4.
    bool isSecondary = false;  ///< Raised false. The controller sets it for the matrix connection of a mixed mode.
};
using ICDataConnectionStatus = ConnectionEventOf<ClientEventType::DataConnectionStatus, DataConnectionStatusFields>;

struct ContactStatusUpdateFields {
    std::uint32_t participantId = 0;
    int status = 0;  ///< A Presence::clientstatus_t, as received.
    bool potentiallyOffline = false;
    std::uint64_t participantAddress = 0;  ///< An IVP address.
};
using ICContactStatusUpdate = ConnectionEventOf<ClientEventType::ContactStatusUpdate, ContactStatusUpdateFields>;

struct ReceivedInviteFields {
    std::string userName;
    int command = 0;                  ///< A CDataConnection::InviteCommand.
    std::uint64_t senderAddress = 0;  ///< An IVP address.
};
using ICReceivedInvite = ConferenceEventOf<ClientEventType::ReceivedInvite, ReceivedInviteFields>;

/// A conference was added or changed.
struct NewConferenceItemFields {
    std::uint32_t conferenceId = 0;
    int permission = 0;
    std::string name;
    int index = 0;  ///< Its place in the list that it came in.
    int count = 0;  ///< The length of that list.
};
using ICNewConferenceItem = ConnectionEventOf<ClientEventType::NewConferenceItem, NewConferenceItemFields>;

struct RemoveConferenceItemFields {
    std::uint32_t conferenceId = 0;
};
using ICRemoveConferenceItem = ConnectionEventOf<ClientEventType::RemoveConferenceItem, RemoveConferenceItemFields>;

struct NewContactGroupItemFields {
    int modification = 0;  ///< 0 to 2 as received, else -1.
    std::uint64_t groupId = 0;
    std::string name;
};
using ICNewContactGroupItem = ConnectionEventOf<ClientEventType::NewContactGroupItem, NewContactGroupItemFields>;

struct NewContactItemFields {
    int modification = 0;  ///< 0 to 2 as received, else -1.
    std::uint64_t userId = 0;
    std::uint64_t groupId = 0;
    std::string name;
};
using ICNewContactItem = ConnectionEventOf<ClientEventType::NewContactItem, NewContactItemFields>;

/// The connection's own status in a conference.
struct ConfStatusUpdateFields {
    std::uint32_t status = 0;
};
using ICConfStatusUpdate = ConferenceEventOf<ClientEventType::ConfStatusUpdate, ConfStatusUpdateFields>;

struct ConfParticipantUpdateFields {
    std::uint32_t value = 0;
    std::uint32_t participantId = 0;
    int command = 0;  ///< The eIVPSubclass that says how the participant joined, or that it left.
};
using ICConfParticipantUpdate = ConferenceEventOf<ClientEventType::ConfParticipantUpdate, ConfParticipantUpdateFields>;

struct ConfSignalFields {
    ConferenceSignal kind = ConferenceSignal::Call;
    bool on = false;
};
using ICConfSignalEvent = ConferenceEventOf<ClientEventType::ConfSignal, ConfSignalFields>;

struct ReceivedChatMsgFields {
    std::uint32_t senderId = 0;
    std::string senderName;
    std::string message;
    std::uint64_t senderAddress = 0;  ///< An IVP address.
};
using ICReceivedChatMsg = ConnectionEventOf<ClientEventType::ReceivedChatMsg, ReceivedChatMsgFields>;

/// The application is to confirm the connection with SetAuthenticateResult.
using ICOnAuthenticate = ConnectionEventOf<ClientEventType::OnAuthenticate, NoFields>;

/// The label of a matrix key.
struct MdxTextFields {
    std::uint32_t fullKey = 0;  ///< Region in bits 24 to 31, page in bits 16 to 23, key in bits 0 to 15.
    std::u32string text;
};
using IClientMdxTextEvent = ConnectionEventOf<ClientEventType::MdxText, MdxTextFields>;

struct MdxIndicatorFields {
    std::uint32_t key = 0;
    std::uint32_t page = 0;
    std::uint32_t region = 0;
    std::uint32_t flashRate = 0;
    std::uint32_t indicator = 0;
    std::uint32_t value = 0;
};
using IClientMdxIndicatorEvent = ConnectionEventOf<ClientEventType::MdxIndicator, MdxIndicatorFields>;

struct MdxAudioMuteFields {
    bool mute = false;
};
using IClientMdxAudioMute = ConnectionEventOf<ClientEventType::MdxAudioMute, MdxAudioMuteFields>;

struct MdxCallFields {
    bool called = false;
};
using IClientMdxCallEvent = ConnectionEventOf<ClientEventType::MdxCall, MdxCallFields>;

/// A log-on of any kind failed.
struct MdxAuthenticationFailedFields {
    int reason = 0;      ///< 0 to 9.
    bool retry = false;  ///< Whether the connection will log on again.
};
using IClientMdxAuthticationFailed =
    ConnectionEventOf<ClientEventType::MdxAuthenticationFailed, MdxAuthenticationFailedFields>;

/// The network configuration that the matrix asks for.
struct MdxNetworkTypeFields {
    std::uint32_t fecLevel = 0;
    std::uint32_t minJitterBuffer = 0;
    std::uint32_t maxJitterBuffer = 0;
};
using IClientMdxNetworkType = ConnectionEventOf<ClientEventType::MdxNetworkType, MdxNetworkTypeFields>;

struct SipDialOutFields {
    std::string request;
};
using IClientSipDialOutEvent = ConnectionEventOf<ClientEventType::SipDialOut, SipDialOutFields>;

using IClientSipDisconnectOutboundCallEvent = ConnectionEventOf<ClientEventType::SipDisconnectOutboundCall, NoFields>;

struct SipDialInfoOutboundCallFields {
    std::string dialInfo;
};
using IClientSipDialInfoOutboundCallEvent =
    ConnectionEventOf<ClientEventType::SipDialInfoOutboundCall, SipDialInfoOutboundCallFields>;

struct SipIncomingCallReplyFields {
    bool reply = false;
};
using IClientSipIncomingCallReplyEvent =
    ConnectionEventOf<ClientEventType::SipIncomingCallReply, SipIncomingCallReplyFields>;

/// The server asks the session to disconnect.
struct SessionDisconnectionRequestFields {
    std::string reason;
};
using IClientSessionDisconnectionRequestEvent =
    ConnectionEventOf<ClientEventType::SessionDisconnectionRequest, SessionDisconnectionRequestFields>;

struct MatrixVersionRequestFields {
    std::uint16_t rackMajor = 0;
    std::uint16_t rackMinor = 0;
    std::uint16_t revision = 0;
    std::uint8_t systemMajor = 0;
    std::uint8_t systemMinor = 0;
};
using IClientMatrixVersionRequestEvent =
    ConnectionEventOf<ClientEventType::MatrixVersionRequest, MatrixVersionRequestFields>;
