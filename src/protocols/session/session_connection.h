/*
 * Turns the client's calls into messages for the servers, and the frames that come back into calls
 * of typed handlers. The public overrides return nothing, so whatever a server answers arrives
 * later as a frame of its own, through OnReceive and one of the private handlers. The handlers are
 * grouped by the source file that holds them. Requests may come from any thread while handlers run
 * on the IVP thread, so state that both sides touch has to stand that, as the atomic m_pttState
 * does.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "datalink/ivp_data_connection.h"
#include "messages/list_messages.h"
#include "messages/named_messages.h"
#include "messages/value_messages.h"

/// The conversation with the servers of an installation, and through them with other participants.
///
/// Each received message goes to one handler, which reports through the endpoint's hooks on the IVP thread. Each
/// request sends one message and may be made on any thread; it neither tests the link nor reports failure.
class CSessDataConnection : public IvpDataConnection {
public:
    // The endpoint comes by reference, which does not extend its life, while the call is a shared
    // pointer taken by value, so the caller may let go of its own copy.
    CSessDataConnection(CDataEndPoint& endpoint, DataToken token, std::shared_ptr<IVPConnection> call);
    ~CSessDataConnection() override;

    /// Takes one data frame. A frame that does not decode is logged and dropped.
    void OnReceive(std::span<const std::uint8_t> bytes) override;

    /// Requests to the QVM. A text goes only with a command that `CVsMsgStr` supports.
    virtual void Request(CVsMessage::Command command, unsigned value);
    // A class that overrides just one of the three Request overloads hides the other two for
    // callers that use that class, unless it names them with a using-declaration. A negative int
    // passed here converts without an error, so -1 goes in as 4294967295.
    virtual void Request(CVsMessage::Command command, unsigned value1, unsigned value2);
    // The argument's type picks the overload: 5 goes as a number and "5" as a text.
    virtual void Request(CVsMessage::Command command, const std::string& text);

    /// A request to the router.
    void SendServer(CVsMessage::Command command, unsigned value);

    void DialExtension(const std::string& extension) override;
    // Key, region and value are all plain int, so swapped arguments still compile.
    void SetFieldUpdate(int key, int region, int value, const std::string& params) override;
    // The reply does not repeat the state, so it must be read together with m_pttState. That holds
    // a single value: a second request made before the first reply replaces the state that the
    // first one asked for.
    void SetPTT(int talk) override;
    void OnSelectPartition(int partition) override;
    void OnSelectRole(int role) override;
    void OnChangeParticipantRole(int role) override;
    void OnRequestConfList(bool flag) override;
    void OnSendConfConfLinkRequest(const Presence::ConferenceConfLinkKey& key, int dimLevel, bool link) override;
    void OnSetConfUpdate(const Presence::ConferenceKey& conference, unsigned status) override;
    void OnGetContactGroups() override;
    void OnGetContacts() override;
    void OnFindContacts(const std::string& search) override;
    void OnivpModifyContactGroups(unsigned groupId, const std::string& name, ModifType kind) override;
    // Here the contact is named by its number and a group, in the overload below by a text. The
    // number of arguments tells the two apart.
    void OnModifyContact(int userId, unsigned groupId, ModifType kind) override;
    void OnModifyContact(const std::string& contact, ModifType kind) override;
    void OnSetStatus(Presence::clienttype_t type, int status, int inputs, int outputs) override;
    void OnSetDisplayName(const std::string& name) override;
    void OnSetClientMaster(int masterId, const std::string& parameters) override;
    // The destination is a plain 64-bit number here and in OnSendChatMsg, while SendTo takes an
    // IVPAddress.
    void OnSendInvite(InviteCommand kind, const std::string& userName, const Presence::ConferenceKey& conference,
                      std::uint64_t destination) override;
    void OnSendChatMsg(const Presence::ParticipantKey& participant, const std::string& userName,
                       const std::string& message, std::uint64_t destination) override;
    void OnGetPreferences() override;
    void OnModifyPassword(const std::string& first, const std::string& second) override;
    void OnSetICMode(int mode) override;
    void OnGetAltCredentials() override;
    void OnGetChannelContacts() override;
    void OnGetChannelConfigurations() override;
    void OnGetChannelConferences(unsigned channelId) override;
    void OnGetAvailableChannels() override;
    void OnAddChannelToConfiguration(unsigned channelId, int portIndex, int direction, int autoConnect,
                                     const std::string& extraParam) override;
    void OnDeleteChannelFromConfiguration(unsigned channelId, int port, int direction,
                                          const std::string& extraParam) override;

private:
    // As a nested class it may call the private handlers without being a friend. It is only
    // declared here, so its definition can change without a rebuild of the files that include this
    // header.
    class Dispatcher;

    // Takes its destination from the caller, whereas Request and SendServer each have a fixed one.
    void SendTo(IVPAddress destination, const CVsMessage& message);

    // account_handlers.cpp
    void HandleAuthenticated(const CVsMsg2x8& message);
    void HandleServerList(const CVsMsgServerList& list);
    void HandleUpdateServerUp(const CVsMessage& message);
    void HandlePartitions(const CVsMessage& message);
    void HandleJoinPartition(const CVsMessage& message);
    void HandleRole(const CVsMessage& message);
    void HandleJoinRole(const CVsMessage& message);
    void HandleUpdateConfigRole(const CVsMessage& message);
    void HandlePreferences(const CVsMessage& message);
    void HandleChangePassword(const CVsMessage& message);
    void HandleAltCredential(const CVsMessage& message);
    void HandleForceDisconnect(const CVsMsgStr& message);
    void HandleError(const CVsMessage& message);
    void HandleUseEncryptionKey(const CVsMessage& message);
    void HandleUpdateClientMaster(const CVsMsgComponent& message);
    // What comes here has been decoded. A frame that does not decode ends in OnReceive and never
    // reaches a handler.
    void HandleUnknownMessage(const CVsMessage& message);

    // conference_handlers.cpp
    void HandleConfs(const CVsMsgConferenceList& list);
    void HandleConfLinks(const CVsMsgConferenceLinkList& list);
    void HandleConfUpdate(const CVsMessage& message);
    void HandleConfParticipant(const CVsParticipantItem& item);
    void HandleConfUpdateCall(const CVsMessage& message);
    void HandleConfUpdateEvents(const CVsMsgParticipantList& list);
    void HandleConfUpdateRMK(const CVsMessage& message);
    void HandleDialExtension(const CVsMessage& message);
    void HandlePTT(const CVsMessage& message);

    // participant_handlers.cpp
    void HandleStatusUpdate(const CVsMsgClientStatus& message);
    void HandleFullStatus(const CVsMsgClientStatus& message);
    void HandleStatusUpdateResult(const CVsMessage& message);
    void HandleSetDisplayName(const CVsMsgSetParticipantDisplayName& message);
    // This handler and HandleChatMsg are given the sender's address beside the message. The others
    // see the message or its text alone, so one that comes to need the sender must have it added
    // to its signature.
    void HandleInvitation(IVPAddress sender, const CVsMsgInvite& message);
    void HandleChatMsg(IVPAddress sender, const CVsMsgChat& message);
    void HandleRawData(const CVsMsgBytes& message);

    // contact_handlers.cpp
    void HandleReceiveContactGroup(const CVsMessage& message);
    void HandleReceiveContact(const CVsMessage& message);
    // Takes a bare text, so its caller must already have got that out of the message.
    void HandleContactRecord(const std::string& text);
    void HandleContactFound(const CVsMessage& message);
    void HandleContactICMode(const CVsMsgStr& message);

    // channel_handlers.cpp
    void HandleAvailableChannel(const CVsMessage& message);
    // The channel answers are written in the dialect that TextRecord::FromTokens reads, where an
    // '=' or ';' inside a value cuts it short.
    void HandleChannelContact(const CVsMessage& message);
    void HandleChannelConfiguration(const CVsMessage& message);
    void HandleChannelConference(const CVsMessage& message);

    /// The talk state last asked for. The server's reply only says whether it was granted.
    std::atomic<int> m_pttState = 0;
};
