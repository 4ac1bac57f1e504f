#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/json/json_fwd.h"
#include "presence/items/item_owner.h"
#include "presence/manager/factory.h"

namespace Presence {

/// Counts one change in Manager::GetChangeCount. Any thread.
void OnPresenceChanged();

/// The root of the presence model: owns every item, applies what the servers report, and wires items to each other.
///
/// One thread changes the model, since an operation of several steps is not atomic; the items' hooks run on it.
/// Look-ups and the inventory may run on any thread beside it.
///
/// Nothing that a server sends is fatal. An operation on an unknown item, or one before CreateCollections, is logged
/// and gives null or false.
class Manager : public ItemOwner {
public:
    enum class eInventoryFormat { Json = 0, Text = 1 };

    explicit Manager(Factory factory = {});
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;
    ~Manager() override;

    /// Does nothing when they exist. False when the factory does not yield all five.
    bool CreateCollections();
    bool isCollectionsCreated() const { return created_; }

    std::uint32_t GetChangeCount() const;

    // Servers. An `ip` that is stored may be "address:port"; one that is looked up is an address.

    /// Registers the server if need be and marks it connected. Replaces a loopback `address` by the one it gets.
    bool ServerOnline(std::string_view ip, IVPAddress& address, std::string_view version, std::string_view name,
                      ServerKey key);

    /// A server that is known by `key` or by `ip` only takes the two addresses.
    std::shared_ptr<Server> AddServer(ServerKey key, std::string_view name, std::string_view ip, IVPAddress address,
                                      std::string_view version);

    /// Each removes the server together with its participants.
    bool ServerOffline(std::string_view ip);
    bool ServerOffline(ServerKey key);
    bool ServerOffline(IVPAddress address);
    bool DeleteServer(std::string_view ip);
    bool DeleteServer(ServerKey key);
    bool DeleteServer(IVPAddress address);
    bool DeleteServer(const std::shared_ptr<Server>& server);

    std::shared_ptr<Server> GetServerFromId(ServerKey key) const;
    std::shared_ptr<Server> GetServer(IVPAddress address) const;
    std::shared_ptr<Server> GetServerByQvmIvp(IVPAddress qvm) const;
    std::shared_ptr<Server> GetServerByIp(std::string_view ip) const;

    /// True from two connected servers on.
    bool HasConnectedServers() const;

    // Participants.

    /// Adds a participant to the server that its address belongs to, which must be registered. An address that is
    /// already taken, even under another key, is a success that changes nothing.
    bool LoginParticipant(IVPAddress address, ParticipantKey key, std::string_view name, std::string_view displayName);

    /// The same, but without a registered server the participant is added as an orphan.
    bool LoginParticipantWithServerBypass(IVPAddress address, ParticipantKey key, std::string_view name,
                                          std::string_view displayName);

    /// Creates the participant or resets its record. `server` may be null.
    std::shared_ptr<Participant> AddParticipant(ParticipantKey key, std::string_view name, std::string_view displayName,
                                                IVPAddress address, const std::shared_ptr<Server>& server);

    bool LogoutParticipant(ParticipantKey key) { return ModifyParticipantStatus(key, clientstatus_t::Offline); }
    bool DeleteParticipant(ParticipantKey key) override;

    /// Offline deletes the participant.
    bool ModifyParticipantStatus(ParticipantKey key, clientstatus_t status);
    bool ModifyParticipantPotentiallyOffline(ParticipantKey key, bool offline);
    bool SetParticipantDisplayName(ParticipantKey key, std::string_view displayName);
    bool SetParticipantEvents(ParticipantKey key, Participant::TParticipantEvents events,
                              Participant::TParticipantEvents mask);
    bool SetParticipantVox(ParticipantKey key, eVoxStatus_t vox);
    bool SetParticipantExternalConnectionStatus(ParticipantKey key, ExternalConnectionStatus status);
    bool SetParticipantRole(ParticipantKey key, Config::RoleKey role);

    std::shared_ptr<Participant> GetParticipant(ParticipantKey key) const;
    std::shared_ptr<Participant> GetParticipant(IVPAddress address) const;
    std::shared_ptr<Participant> GetParticipantByName(std::string_view name) const;
    bool IsTalking(ParticipantKey key) const;

    // Conferences and programs.

    /// Each adds the conference, or renames the one with that key.
    std::shared_ptr<Conference> AppendConference(ConferenceKey key, std::string_view name);
    std::shared_ptr<Conference> AddConference(ConferenceKey key, std::string_view name);

    /// Without `force`, a conference that is static or still has links stays.
    bool DeleteConference(ConferenceKey key, bool force);
    bool DeleteConference(const std::shared_ptr<Conference>& conference, bool force);
    bool RemoveConference(ConferenceKey key);

    /// Deletes every conference with a dot in its name.
    void DeleteCallConferences();

    std::shared_ptr<Conference> GetConference(ConferenceKey key) const;
    std::shared_ptr<Conference> GetConferenceByName(std::string_view name, ConferenceKey::ConferenceType type) const;

    // Participants in conferences. An incomplete link is one without ends, which only the manager holds.

    /// Creates the link or sets its status. Null when an end is unknown, or when `request` is no join; Leave leaves.
    std::shared_ptr<ParticipantConfLink> JoinConference(const ParticipantConfLinkKey& key, confrequest_t request);

    /// The same, but an unknown end makes an incomplete link.
    std::shared_ptr<ParticipantConfLink> JoinConferenceWithImcomplete(const ParticipantConfLinkKey& key,
                                                                      confrequest_t request);

    /// Deletes the link, and the conference if that leaves it deletable. True when no such link remains.
    virtual bool LeaveConference(const ParticipantConfLinkKey& key);

    /// A link that exists is returned with the status that it has.
    std::shared_ptr<ParticipantConfLink> AddParticipantConfLink(confrequest_t status,
                                                                const std::shared_ptr<Participant>& participant,
                                                                const std::shared_ptr<Conference>& conference);
    std::shared_ptr<ParticipantConfLink> GetParticipantConfLink(const ParticipantConfLinkKey& key) const;
    bool DeleteParticipantConfLink(const ParticipantConfLinkKey& key);
    bool DeleteParticipantConfLink(const std::shared_ptr<ParticipantConfLink>& link) override;
    bool DeleteIncompleteParticipantConfLink(ParticipantKey key) override;

    /// With the key of any program, these three act on all of the participant's programs.
    void SetConferenceVolume(const ParticipantConfLinkKey& key, std::uint16_t volume, bool notify);
    void MuteConference(const ParticipantConfLinkKey& key);
    void UnMuteConference(const ParticipantConfLinkKey& key);

    /// Acts on that one link.
    void SetDimProgramVolume(const ParticipantConfLinkKey& key, std::uint16_t volume);

    bool IncomingCallFromParticipant(const ParticipantConfLinkKey& key, bool call);
    bool IncomingRMKFromParticipant(const ParticipantConfLinkKey& key);
    bool IncomingEventsFromParticipant(const ParticipantConfLinkKey& key, ParticipantConfLink::TConferenceEvents events,
                                       ParticipantConfLink::TConferenceEvents mask,
                                       ParticipantConfLink::TConferenceEvents* changed = nullptr);

    // Programs in conferences.

    /// Creates the link or sets its level. Null when an end is unknown.
    std::shared_ptr<ConfConfLink> LinkConferences(const ConferenceConfLinkKey& key, int ifbDimLevel);

    /// The same, but an unknown end makes an incomplete link.
    std::shared_ptr<ConfConfLink> LinkConferencesWithIncomplete(const ConferenceConfLinkKey& key, int ifbDimLevel);

    virtual bool UnlinkConferences(const ConferenceConfLinkKey& key);
    bool DeleteConfConfLink(const ConferenceConfLinkKey& key);
    bool DeleteConfConfLink(const std::shared_ptr<ConfConfLink>& link) override;
    std::shared_ptr<ConfConfLink> GetConfConfLink(const ConferenceConfLinkKey& key) const;

    /// Sets the level of every link of `program`.
    void SetLinkConferencesIfb(ProgramKey program, int ifbDimLevel);

    // The inventory shows each collection as it was at its own moment. `keysOnly` changes nothing.

    /// Adds "servers", "conferences", "programs", "participants", "participantLinks" and "conferenceLinks".
    virtual void PrintInventoryOn(JSONValue& object, NorvastaMemoryPoolAllocator& allocator, bool keysOnly) const;

    /// The text form names a collection that seems deadlocked, and goes on with the next.
    virtual void PrintInventoryOn(std::ostream& out, bool keysOnly, eInventoryFormat format) const;

protected:
    // Called, with no lock held, once the item is in its collection. The last three wire it to its relations.
    virtual void DidAddServer(const std::shared_ptr<Server>& /*server*/) {}
    virtual void DidAddConference(const std::shared_ptr<Conference>& /*conference*/) {}
    virtual void DidAddParticipant(const std::shared_ptr<Server>& server,
                                   const std::shared_ptr<Participant>& participant);
    virtual bool DidAddParticipantConfLink(const std::shared_ptr<ParticipantConfLink>& link,
                                           const std::shared_ptr<Participant>& participant,
                                           const std::shared_ptr<Conference>& conference);
    virtual bool DidAddConfConfLink(const std::shared_ptr<ConfConfLink>& link,
                                    const std::shared_ptr<Conference>& conference,
                                    const std::shared_ptr<Conference>& program);

    /// Drops every item, with no hook of theirs, and leaves the collections open.
    void RemoveAllItems();

    /// Before CreateCollections, each logs and gives a collection that is empty and closed.
    ItemCollection<Server>& Servers() const;
    ItemCollection<Participant>& Participants() const;
    ItemCollection<Conference>& Conferences() const;
    ItemCollection<ParticipantConfLink>& ParticipantConfLinks() const;
    ItemCollection<ConfConfLink>& ConfConfLinks() const;

private:
    static constexpr const char* kLogModule = "Presence";

    template <class T>
    class Slot {
    public:
        Slot();
        bool Create(const Factory::Creator<T>& creator, Manager& manager);
        ItemCollection<T>& Get(bool created) const;

    private:
        std::unique_ptr<ItemCollection<T>> collection_;
        std::unique_ptr<ItemCollection<T>> standIn_;
    };

    std::shared_ptr<ParticipantConfLink> ModifyConferenceImpl(const ParticipantConfLinkKey& key, confrequest_t request,
                                                              bool incompleteAllowed);
    std::shared_ptr<ConfConfLink> AddConfConfLinkImpl(const ConferenceConfLinkKey& key, int ifbDimLevel,
                                                      bool incompleteAllowed);

    /// Applies `set` to the participant, and logs that or its absence. `label` and `value` are for the log.
    template <class Value, class Setter>
    bool SetOnParticipant(const char* operation, ParticipantKey key, const char* label, const Value& value, Setter set);

    /// The participant's links to the conferences from `first` on.
    std::vector<std::shared_ptr<ParticipantConfLink>> LinksOf(ParticipantKey participant,
                                                              ConferenceKey first = {}) const;

    /// The links that a volume or mute command with this key acts on.
    std::vector<std::shared_ptr<ParticipantConfLink>> LinksAddressedBy(const ParticipantConfLinkKey& key) const;

    void PrintTextInventoryOn(std::ostream& out) const;

    Factory factory_;
    Slot<Server> servers_;
    Slot<Conference> conferences_;
    Slot<Participant> participants_;
    Slot<ConfConfLink> confConfLinks_;
    Slot<ParticipantConfLink> participantConfLinks_;
    std::atomic<bool> created_ = false;  ///< Publishes the collections to other threads.
};

}  // namespace Presence
