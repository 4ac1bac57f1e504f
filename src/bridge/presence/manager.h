#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "bridge/presence/waiting_links.h"
#include "client/events/bus_events.h"
#include "foundation/singleton.h"
#include "presence/manager/manager.h"

class CDataConnection;
class CVsMessage;
class IClientTask;
class IvpDataConnection;
struct CVsConferenceLinkItem;

namespace IClient {

/// The client's presence model: a Presence::Manager of the client's item classes, with its collections created.
///
/// It adds the log-in of the client's own participants, links that wait for an end, and what a participant signals to
/// its server. Everything that changes the model or sends runs on the IVP thread; look-ups and the inventory on any.
class Manager final : public Presence::Manager, public ThreadSafeSingleton<Manager> {
public:
    Manager();

    /// Empties the model and forgets the waiting links. No volume is set and nothing is sent.
    void ResetPresenceModel();

    bool IsParticipantInMyLinkGroup(Presence::ParticipantKey key) const { return GetParticipant(key) != nullptr; }

    using Presence::Manager::AddConference;
    std::shared_ptr<Presence::Conference> AddConference(Presence::ConferenceGroupKey key, std::string_view groupName) {
        return AppendConference(key, groupName);
    }

    /// As ItemCollection::iterateCollection.
    void iterateCollection(const CollectionIteratorDelegate<Presence::ConfConfLink>& visit) const;
    void iterateCollection(const CollectionIteratorDelegate<Presence::Conference>& visit) const;
    void iterateCollection(const CollectionIteratorDelegate<Presence::Server>& visit) const;

    /// The text form ends with the local participants and the waiting links.
    void PrintInventoryOn(std::ostream& out, bool keysOnly, eInventoryFormat format) const override;
    using Presence::Manager::PrintInventoryOn;

    // Log-in.

    /// Logs the task's user in as a local participant on `connection`. True when the model took the log-in, which it
    /// also does when a participant of another key holds the address: then nobody is local on `connection`.
    bool LoginParticipant(IVPAddress address, const std::shared_ptr<IvpDataConnection>& connection,
                          const IClientTask& task);

    bool LoginRemoteParticipant(IVPAddress address, Presence::ParticipantKey key, std::string_view name,
                                std::string_view displayName) {
        return LoginParticipantWithServerBypass(address, key, name, displayName);
    }

    /// For the participant collection: takes the connection of a log-in that is under way. Null when there is none.
    std::shared_ptr<IvpDataConnection> DequeueParticipantConnection(Presence::ParticipantKey key);

    // Links that were reported before one of their ends. When it arrives the link is made, and its event is posted for
    // `connectionId`. Each is false, with nothing queued, when both ends are there or the key is not valid.

    bool AddToIncompletePartConfLink(int connectionId, eIVPSubclass command, Presence::confrequest_t request,
                                     const Presence::ParticipantConfLinkKey& key);

    /// A call on the link, which is raised once a join has made it.
    bool AddToIncompletePartConfLink(int connectionId, eIVPSubclass incomingCallCommand,
                                     const Presence::ParticipantConfLinkKey& key);
    bool AddToIncompleteConfConfLink(int connectionId, eIVPSubclass command, const CVsConferenceLinkItem& item);

    /// These also withdraw links that are still waiting.
    bool LeaveConference(const Presence::ParticipantConfLinkKey& key) override;
    bool UnlinkConferences(const Presence::ConferenceConfLinkKey& key) override;
    bool DeleteIncompleteParticipantConfLink(Presence::ParticipantKey key) override;

    // What participant `key` tells its server. Only a local participant sends, but the model follows for any.

    void ChangeDisplayName(Presence::ParticipantKey key, std::string_view name);
    void ChangeRole(Presence::ParticipantKey key, Config::RoleKey role);
    void CallConferenceParticipants(Presence::ParticipantKey key, Presence::ConferenceKey conference, bool on);
    void TalkEventOnConferenceParticipants(Presence::ParticipantKey key, Presence::ConferenceKey conference, bool on);
    void ControlEventOnConferenceParticipants(Presence::ParticipantKey key, Presence::ConferenceKey conference,
                                              bool on);
    void RMKConferenceParticipants(Presence::ParticipantKey key, Presence::ConferenceKey conference);
    void SetVOXOnParticipant(Presence::ParticipantKey key, Presence::eVoxStatus_t vox);
    void SetGPOOnParticipant(Presence::ParticipantKey key, bool on);
    void SetGPIOnParticipant(Presence::ParticipantKey key, bool on);
    void SetExternalConnectionStatusOnParticipant(Presence::ParticipantKey key,
                                                  Presence::ExternalConnectionStatus status);

    /// Sends to one participant: the first other member of the sender's first conference that has one.
    void SendRawData(Presence::ParticipantKey key, std::span<const std::uint8_t> bytes);

    void SendToAllParticipants(CDataConnection& connection, const CVsMessage& message) const {
        SendToAllButOneParticipants(connection, message, nullptr);
    }

    /// `except` may be null.
    void SendToAllButOneParticipants(CDataConnection& connection, const CVsMessage& message,
                                     const std::shared_ptr<Presence::Participant>& except) const;

private:
    static constexpr const char* kLogModule = "Collections";

    struct PartConfLinkPayload {
        int connectionId = -1;
        eIVPSubclass command = eIVPSubclass::Unset;
        eIVPSubclass incomingCallCommand = eIVPSubclass::Unset;
        Presence::confrequest_t request = Presence::confrequest_t::Monitor;
        Presence::ParticipantConfLinkKey key;
    };

    struct ConfConfLinkPayload {
        int connectionId = -1;
        Presence::ConferenceConfLinkKey key;
        int ifbDimLevel = 0;
    };

    void DidAddConference(const std::shared_ptr<Presence::Conference>& conference) override;
    void DidAddParticipant(const std::shared_ptr<Presence::Server>& server,
                           const std::shared_ptr<Presence::Participant>& participant) override;
    bool DidAddParticipantConfLink(const std::shared_ptr<Presence::ParticipantConfLink>& link,
                                   const std::shared_ptr<Presence::Participant>& participant,
                                   const std::shared_ptr<Presence::Conference>& conference) override;
    bool DidAddConfConfLink(const std::shared_ptr<Presence::ConfConfLink>& link,
                            const std::shared_ptr<Presence::Conference>& conference,
                            const std::shared_ptr<Presence::Conference>& program) override;

    bool HasBothEnds(const Presence::ParticipantConfLinkKey& key) const;
    bool HasBothEnds(const Presence::ConferenceConfLinkKey& key) const;

    /// Has `fill` update the waiting entry of `key`, unless the link need not wait. `operation` is for the log.
    template <class Fill>
    bool QueueParticipantLink(const char* operation, int connectionId, const Presence::ParticipantConfLinkKey& key,
                              Fill fill);

    /// The entries that `select` copies from the waiting links, but for those that still lack an end.
    template <class Select>
    auto ReadyAmong(Select select) const;

    void Withdraw(const Presence::ParticipantConfLinkKey& key);
    void Withdraw(const Presence::ConferenceConfLinkKey& key);

    // Each makes the waiting links that the new item completes.
    void VerifyIncompleteParticipantConfLinks(Presence::ConferenceKey added);
    void VerifyIncompleteParticipantConfLinks(Presence::ParticipantKey added);
    void VerifyIncompleteConferenceConfLinks(Presence::ConferenceKey added);
    void Process(const std::vector<PartConfLinkPayload>& ready);
    void Process(const std::vector<ConfConfLinkPayload>& ready);

    void PrintLocalParticipants(std::ostream& out) const;

    /// Empty outside LoginParticipant. It carries the connection past the model, to the participant's constructor.
    std::map<Presence::ParticipantKey, std::shared_ptr<IvpDataConnection>> participantConnections_;

    /// Guards the waiting links. No other lock is taken under it.
    mutable std::mutex incompleteMutex_;
    WaitingLinks<ConfConfLinkPayload> incompleteConfConfLinks_;
    WaitingLinks<PartConfLinkPayload> incompletePartConfLinks_;
};

}  // namespace IClient
