/*
 * Declares the receiving side of a call's data link. Messages enter through the overridden
 * handlers, which know the call only by its token. A handler turns the token into a task through
 * TaskOf, changes the presence model where the message calls for it, and posts events under the
 * task's id. The bodies are spread over several source files by subject, while the lookup and the
 * reference to the manager are shared by them all.
 */
#pragma once

#include <memory>
#include <string>

#include "bridge/bridge_log.h"
#include "client/command_interface.h"
#include "datalink/ivp_data_endpoint.h"

// Declared only, which is enough for the references and pointers here. A source file that uses
// their members must include their headers.
class IClientIvpManager;
class IClientTask;

/// The client's data endpoint: chooses the protocol of each call, and turns what arrives on it into changes of the
/// presence model and events for the application. IVP thread only.
///
/// A message on a call that has no task is logged and changes nothing.
class IClientIvpDataEndpoint : public IvpDataEndpoint {
public:
    /// The kind of reset that makes a matrix send the panel its whole configuration.
    static constexpr int kPanelResetKind = 3;

    // Keeps a reference to the manager, which must therefore outlive the endpoint. It is explicit
    // so that a manager does not turn into an endpoint unnoticed.
    explicit IClientIvpDataEndpoint(IClientIvpManager& manager);

    using IvpDataEndpoint::OnMdxHandleTextDataUnicode;
    using IvpDataEndpoint::OnPanelTypeRequest;
    using IvpDataEndpoint::OnReceiveConf;
    using IvpDataEndpoint::OnReceiveConfLink;
    using IvpDataEndpoint::OnReceiveContact;
    using IvpDataEndpoint::OnReceiveContactGroup;

    // The link: data_endpoint.cpp
    void OnConnected(DataToken token) override;
    // Changes no state and posts no event, so nothing may rely on it to clear a task.
    void OnDisconnected(DataToken token) override;
    // Reports a missed sign of life as an event and leaves the call up. OnKeepAliveRecovered posts
    // the counterpart.
    void OnKeepAliveMissed(DataToken token) override;
    void OnKeepAliveRecovered(DataToken token) override;

    // server_handlers.cpp
    void OnReceiveAuthentication(DataToken token, const Presence::ServerKey& key, std::uint64_t address) override;
    void OnReceiveServer(DataToken token, const CVsMsgServerList::CVsServerItem& item) override;
    void OnReceiveUpdateServerUp(DataToken token) override;
    void OnReceiveUpdateConfigRole(DataToken token) override;
    void OnReceiveRawData(DataToken token, std::span<const std::uint8_t> data) override;
    void OnReceiveUnknownMessage(DataToken token, const CVsMessage& message) override;

    // conference_handlers.cpp
    void OnReceiveConf(DataToken token, const Presence::ConferenceKey& key, Presence::permission_t permission,
                       const std::string& name, const std::string& keyName, int index, int count) override;
    // Takes the conference out of the model and then tells the application.
    void OnReceiveConfRemove(DataToken token, const Presence::ConferenceKey& key) override;
    // Joins two conferences to each other, or parts them when the request is 0 or absent. A link
    // that cannot be made yet may be kept for later, and its event is then not posted at once.
    void OnReceiveConfLink(DataToken token, const CVsMsgConferenceLinkList::CVsConferenceLinkItem& item) override;
    // Carries the membership of the call's own user, as a raw number that is checked before it
    // reaches the model.
    void OnReceiveConfUpdate(DataToken token, const Presence::ConferenceKey& key, unsigned status) override;
    // Carries the membership of a participant named in the link. A join that the model cannot make
    // yet is stored, and the application hears nothing for the moment.
    void OnReceiveConfParticipant(DataToken token, CDataConnection::ConfParticipantType type,
                                  const Presence::ParticipantConfLinkKey& link, Presence::confrequest_t request,
                                  const std::string& name) override;
    // The signal is on for the value 1 and off for any other.
    void OnReceiveConfCall(DataToken token, const Presence::ParticipantConfLinkKey& link, unsigned calling) override;
    void OnReceiveConfRMK(DataToken token, const Presence::ParticipantConfLinkKey& link) override;
    // Brings several signals in one word of bits; the talk and control bits are posted as separate
    // events.
    void OnReceiveConferenceEvents(DataToken token, const Presence::ParticipantConfLinkKey& link,
                                   unsigned events) override;

    // participant_handlers.cpp
    void OnReceiveStatusUpdate(DataToken token, const Presence::ParticipantKey& key, int status,
                               const IVPAddress& address, bool potentiallyOffline, const std::string& displayName,
                               Presence::clienttype_t type) override;
    // Differs from OnReceiveStatusUpdate in that the message gives no client type.
    void OnReceiveChannelStatusUpdate(DataToken token, const Presence::ParticipantKey& key, int status,
                                      const IVPAddress& address, bool potentiallyOffline,
                                      const std::string& displayName) override;
    void OnReceiveParticipantEvents(DataToken token, const Presence::ParticipantKey& key, unsigned events,
                                    unsigned mask) override;
    void OnReceiveExternalConnectionStatus(DataToken token, const Presence::ParticipantKey& key,
                                           unsigned status) override;
    void OnReceiveSetDisplayName(DataToken token, const Presence::ParticipantKey& key,
                                 const std::string& name) override;
    void OnReceiveInvite(DataToken token, CDataConnection::InviteCommand command, const std::string& userName,
                         const Presence::ConferenceKey& key, std::uint64_t sender) override;
    void OnReceiveChatMsg(DataToken token, const Presence::ParticipantKey& key, const std::string& userName,
                          const std::string& message, std::uint64_t sender) override;
    void OnReceiveContactGroup(DataToken token, CDataConnection::ModifType change, unsigned groupId,
                               const std::string& name) override;
    void OnReceiveContact(DataToken token, CDataConnection::ModifType change, unsigned userId, unsigned groupId,
                          const std::string& name) override;

    // panel_handlers.cpp
    bool OnPanelTypeRequest(DataToken token, Datacom::PanelInformation& information,
                            Datacom::pan_type_reply_t& reply) override;
    void OnPanelConfigured(DataToken token) override;
    void OnMdxHandleNetworkConfigurationData(DataToken token, const CDataNetworkConfig& network) override;
    void OnMdxHandleTextDataUnicode(DataToken token, int fullKey, std::u16string_view label) override;
    void OnMdxHandleIndicationData(DataToken token, std::uint8_t key, std::uint8_t page, std::uint8_t region,
                                   std::uint8_t rate, std::uint8_t indication, std::uint8_t value) override;
    void OnMdxHandleMultiPotPos(DataToken token, std::uint8_t first, std::uint8_t second, std::uint8_t third,
                                std::uint8_t fourth, std::span<const std::uint8_t> positions) override;
    void OnMatrixVersionRequest(std::uint16_t rackMajor, std::uint16_t rackMinor, std::uint16_t revision,
                                std::uint8_t systemMajor, std::uint8_t systemMinor, DataToken token) override;
    void OnSessionDisconnectRequest(const std::string& reason, DataToken token) override;
    void OnReceiveSipDialOut(const std::string& number, DataToken token) override;
    void OnReceiveSipDisconnectOutboundCall(DataToken token) override;
    void OnReceiveSipDialInfoOutboundCall(const std::string& dialled, DataToken token) override;
    void OnReceiveSipIncomingCallReply(bool success, DataToken token) override;
    void OnReceiveSipDisconnectInboundCallReply(bool success, DataToken token) override;

protected:
    // Chooses the protocol by the type of the call. The call must not be null, since its type is
    // read at once.
    std::shared_ptr<CDataConnection> CreateConnection(DataToken token,
                                                      const std::shared_ptr<IVPConnection>& call) override;

private:
    // Only declared here, so that the fields of a report can change without touching this header.
    struct StatusReport;

    // Gives null when the manager's call list has no task for the token, and logs nothing. Callers
    // that want the usual log line use TaskOf.
    std::shared_ptr<IClientTask> FindTask(DataToken token) const;

    /// The task of a call. When there is none, logs that for `handler` at `level`, followed by `details`.
    template <class... Details>
    std::shared_ptr<IClientTask> TaskOf(DataToken token, unsigned level, const char* handler,
                                        const Details&... details) const {
        // The lookup does not depend on the log level; only the text of the message does.
        auto task = FindTask(token);
        // The details are put into text only when the token is unknown and the level is on, which
        // spares the work for ordinary messages.
        if (!task && IsLogLevelOn(level)) {
            std::ostringstream text;
            ((text << details), ...);
            BRIDGE_LOG(level, handler << "() connection token UNKNOWN, token=" << token << text.str());
        }
        // May be null even though the failure is logged, so a handler must test it before using
        // the task.
        return task;
    }

    /// Raises an `Event` with these fields on the connection of a panel's call.
    template <class Event, class... Fields>
    void RaisePanelEvent(DataToken token, const char* handler, const Fields&... fields) const;

    // Takes a whole report by reference, so that a status can be handled in one place whatever
    // message brought it.
    void HandleStatus(DataToken token, const StatusReport& report);
    /// Puts the connection's own user, and its server if need be, into the presence model.
    bool LogOwnUserIn(const IClientTask& task, Presence::ServerKey server, IVPAddress address);

    // Not owned. FindTask reads the manager's call list through it.
    IClientIvpManager& manager_;
};
