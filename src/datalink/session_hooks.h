#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "datalink/data_connection.h"
#include "datalink/data_token.h"
#include "messages/list_messages.h"
#include "presence/types/enums.h"
#include "presence/types/ivp_address.h"
#include "presence/types/keys.h"

/// What a session connection reports to its endpoint. Every hook is raised on the IVP thread with no lock held, does
/// nothing by default, and is only lent its arguments.
///
/// The overloads that take one `int` report a request that brought no item: -1 for "none", -2 for "failed". A class
/// that overrides one of a pair brings the other along with a using-declaration.
class SessionHooks {
public:
    virtual ~SessionHooks() = default;

    // The session.
    virtual void OnReceiveAuthentication(DataToken, const Presence::ServerKey&, std::uint64_t /*address*/) {}
    virtual void OnReceiveServer(DataToken, const CVsMsgServerList::CVsServerItem&) {}
    virtual void OnReceiveUpdateServerUp(DataToken) {}
    virtual void OnReceiveForceDisconnect(DataToken, const std::string& /*reason*/, const std::string& /*codec*/) {}
    virtual void OnReceivePreferences(DataToken, const std::string& /*preferences*/) {}
    virtual void OnReceiveChangePw(DataToken, CDataConnection::ResponseResult) {}
    virtual void OnReceiveAltCredentials(DataToken, int /*command*/, const std::string& /*host*/,
                                         const std::string& /*userName*/, const std::string& /*password*/,
                                         const std::string& /*extra*/) {}
    virtual void OnivpResponse(DataToken, CDataConnection::ResponseCode, CDataConnection::ResponseResult) {}
    virtual void OnReceiveDialExtensionResponse(DataToken, int /*outcome*/) {}
    virtual void OnReveicePTT(DataToken, int /*talk*/) {}
    virtual void OnReceiveRawData(DataToken, std::span<const std::uint8_t>) {}
    virtual void OnReceiveUnknownMessage(DataToken, const CVsMessage&) {}

    // Partitions and roles.
    virtual void OnReceivePartition(DataToken, unsigned /*id*/, const std::string& /*name*/,
                                    const std::string& /*description*/) {}
    virtual void OnReceivePartition(DataToken, int /*outcome*/) {}
    virtual void OnReceiveRole(DataToken, unsigned /*id*/, const std::string& /*name*/,
                               const std::string& /*description*/) {}
    virtual void OnReceiveRole(DataToken, int /*outcome*/) {}
    virtual void OnReceiveUpdateConfigRole(DataToken) {}

    // Conferences.
    virtual void OnReceiveConf(DataToken, const Presence::ConferenceKey&, Presence::permission_t,
                               const std::string& /*name*/, const std::string& /*keyName*/, int /*index*/,
                               int /*count*/) {}
    virtual void OnReceiveConf(DataToken, int /*outcome*/) {}
    virtual void OnReceiveConfRemove(DataToken, const Presence::ConferenceKey&) {}
    virtual void OnReceiveConfLink(DataToken, const CVsMsgConferenceLinkList::CVsConferenceLinkItem&) {}
    virtual void OnReceiveConfLink(DataToken, int /*outcome*/) {}
    virtual void OnReceiveConfUpdate(DataToken, const Presence::ConferenceKey&, unsigned /*status*/) {}
    virtual void OnReceiveConfParticipant(DataToken, CDataConnection::ConfParticipantType,
                                          const Presence::ParticipantConfLinkKey&, Presence::confrequest_t,
                                          const std::string& /*displayName*/) {}
    virtual void OnReceiveConfCall(DataToken, const Presence::ParticipantConfLinkKey&, unsigned /*calling*/) {}
    virtual void OnReceiveConfRMK(DataToken, const Presence::ParticipantConfLinkKey&) {}
    virtual void OnReceiveConferenceEvents(DataToken, const Presence::ParticipantConfLinkKey&, unsigned /*events*/) {}

    // Participants.
    virtual void OnReceiveStatusUpdate(DataToken, const Presence::ParticipantKey&, int /*status*/, const IVPAddress&,
                                       bool /*potentiallyOffline*/, const std::string& /*displayName*/,
                                       Presence::clienttype_t) {}
    virtual void OnReceiveChannelStatusUpdate(DataToken, const Presence::ParticipantKey&, int /*status*/,
                                              const IVPAddress&, bool /*potentiallyOffline*/,
                                              const std::string& /*displayName*/) {}
    virtual void OnReceiveParticipantEvents(DataToken, const Presence::ParticipantKey&, unsigned /*events*/,
                                            unsigned /*mask*/) {}
    virtual void OnReceiveExternalConnectionStatus(DataToken, const Presence::ParticipantKey&, unsigned /*status*/) {}
    virtual void OnReceiveSetDisplayName(DataToken, const Presence::ParticipantKey&, const std::string& /*name*/) {}
    virtual void OnReceiveInvite(DataToken, CDataConnection::InviteCommand, const std::string& /*userName*/,
                                 const Presence::ConferenceKey&, std::uint64_t /*sender*/) {}
    virtual void OnReceiveChatMsg(DataToken, const Presence::ParticipantKey&, const std::string& /*userName*/,
                                  const std::string& /*message*/, std::uint64_t /*sender*/) {}

    // Contacts.
    virtual void OnReceiveContactGroup(DataToken, CDataConnection::ModifType, unsigned /*groupId*/,
                                       const std::string& /*name*/) {}
    virtual void OnReceiveContactGroup(DataToken, int /*outcome*/) {}
    virtual void OnReceiveContact(DataToken, CDataConnection::ModifType, unsigned /*contactId*/, unsigned /*groupId*/,
                                  const std::string& /*record*/) {}
    virtual void OnReceiveContact(DataToken, int /*outcome*/) {}
    virtual void OnReceiveContactFound(DataToken, unsigned /*contactId*/, const std::string& /*userName*/,
                                       const std::string& /*record*/) {}
    virtual void OnReceiveContactICMode(DataToken, unsigned /*contactId*/, int /*mode*/) {}

    // Channels.
    virtual void OnReceiveAvailableChannel(DataToken, int /*command*/, unsigned /*channelId*/,
                                           const std::string& /*displayName*/, int /*status*/,
                                           const std::string& /*extraParam*/) {}
    virtual void OnReceiveChannelContact(DataToken, int /*command*/, unsigned /*channelId*/,
                                         const std::string& /*displayName*/, const std::string& /*keyName*/,
                                         Presence::permission_t, int /*status*/, std::uint64_t /*address*/) {}
    virtual void OnReceiveChannelConfiguration(DataToken, int /*command*/, unsigned /*channelId*/,
                                               const std::string& /*loginName*/, const std::string& /*loginPassword*/,
                                               const std::string& /*displayName*/, const std::string& /*keyName*/,
                                               int /*direction*/, int /*portIndex*/, int /*autoConnect*/) {}
    virtual void OnReceiveChannelConference(DataToken, int /*command*/, unsigned /*channelId*/,
                                            std::uint64_t /*conferenceId*/, const std::string& /*displayName*/,
                                            Presence::permission_t) {}
};
