#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "presence/base/item.h"
#include "presence/base/item_collection.h"
#include "presence/data/participant_data.h"
#include "presence/items/address_listing.h"
#include "presence/items/item_owner.h"
#include "presence/items/participant_conf_link.h"

namespace Presence {

class Server;

/// A user, station, beltpack or interface port, with its server and the links to its conferences. Any thread.
///
/// A setter calls its hook only when the value changed and the participant has a server.
class Participant : public FcItem<ParticipantKey, ParticipantData>, public std::enable_shared_from_this<Participant> {
public:
    /// Bits 0-1 are the vox status, 2-5 GPI 1 to 4, and 6-9 GPO 1 to 4.
    using TParticipantEvents = std::uint32_t;
    static constexpr TParticipantEvents kVoxEvents = 0x03;
    static constexpr TParticipantEvents kGpi1Event = 0x04;
    static constexpr TParticipantEvents kGpo1Event = 0x40;

    Participant(const ParticipantKey& key, ParticipantData& data);
    ~Participant() override;

    /// The participant with the lowest key among those at `address`; null when there is none.
    static std::shared_ptr<Participant> GetParticipant(const ItemCollection<Participant>& participants,
                                                       IVPAddress address);

    /// Follows from the name that the participant was created with.
    clienttype_t GetClientType() const { return clientType_; }

    std::string GetName() const { return Read(&Data::GetName); }
    std::string GetDisplayName() const { return Read(&Data::GetDisplayName); }
    IVPAddress GetIVPAddress() const { return Read(&Data::GetIVPAddress); }
    clientstatus_t GetStatus() const { return Read(&Data::GetStatus); }
    std::string GetStatusString() const;
    eVoxStatus_t GetVoxStatus() const { return Read(&Data::GetVoxStatus); }

    /// The stored bits, with the vox status in place of the lowest two.
    TParticipantEvents GetParticipantEvents() const;
    ExternalConnectionStatus GetExternalConnectionStatus() const { return Read(&Data::GetExternalConnectionStatus); }
    virtual bool IsPotentiallyOffline() const { return Read(&Data::IsPotentiallyOffline); }
    Config::RoleKey GetRoleKey() const { return Read(&Data::GetRoleKey); }
    std::string GetKeyValue(std::string_view key) const;
    std::string GetKeyValues() const { return Read(&Data::GetKeyValues); }

    void SetName(std::string_view name) { Write(&Data::GetName, &Data::SetName, name); }
    void SetDisplayName(std::string_view name);
    void SetIVPAddress(IVPAddress address);
    void SetStatus(clientstatus_t status);
    void SetVoxStatus(eVoxStatus_t vox);

    /// Clears the bits under `mask` and sets `events`, those outside the mask too.
    void SetParticipantEvents(TParticipantEvents events, TParticipantEvents mask);
    void SetExternalConnectionStatus(ExternalConnectionStatus status);
    virtual void SetPotentiallyOffline(bool offline);
    void SetRoleKey(Config::RoleKey role) { Write(&Data::GetRoleKey, &Data::SetRoleKey, role); }
    void SetKeyValue(const std::string& key, std::string_view value) { WriteKeyValue(key, value); }

    bool Merge(ParticipantData& update) override;

    /// Null for an orphan.
    std::shared_ptr<Server> GetServer() const { return ReadField(server_); }

    /// Refuses anything but null once the participant is being torn down.
    bool SetServer(const std::shared_ptr<Server>& server);

    /// Makes the participant an orphan, and has its server forget it.
    void LeaveServer();
    void SetTearingDown() { ExchangeField(tearingDown_, true); }

    /// Adding fails after TearDownRelationships. Removing calls its hook whether or not the link is here.
    bool AddConference(const std::shared_ptr<ParticipantConfLink>& link);
    bool RemoveConference(const std::shared_ptr<ParticipantConfLink>& link);

    /// Has `manager` delete every link, then leaves the server. True when it deleted them all.
    bool TearDownRelationships(ItemOwner& manager);

    /// Lets go of every link and calls no hook, for when the whole model is dropped.
    void RemoveAllLinks() { conferenceLinks_.RemoveAll(false); }

    /// Whether another member of one of its conferences has raised an event of `mask` there.
    bool HasExternalConferenceEvent(ParticipantConfLink::TConferenceEvents mask) const;
    bool HasExternalControlEvent() const { return HasExternalConferenceEvent(ParticipantConfLink::kControlEvent); }
    bool HasExternalTalkEvent() const { return HasExternalConferenceEvent(ParticipantConfLink::kTalkEvent); }
    bool IsTalking() const { return conferenceLinks_.FindIf(&ParticipantConfLink::IsTalking) != nullptr; }

    const ItemCollection<ParticipantConfLink>& ConferenceLinks() const { return conferenceLinks_; }

protected:
    virtual void OnStatusChanged() = 0;
    virtual void OnDisplayNameChanged() = 0;
    virtual void OnParticipantEvents() = 0;
    virtual void OnExternalConnectionStatus() = 0;
    virtual void OnConferenceLinkAdded(const std::shared_ptr<ParticipantConfLink>& link) = 0;
    virtual void OnConferenceLinkRemoval(const std::shared_ptr<ParticipantConfLink>& link) = 0;
    virtual void OnServerSet() = 0;

private:
    friend std::ostream& operator<<(std::ostream& out, const Participant& participant);

    const clienttype_t clientType_;
    AddressListing listing_;  ///< Moved under the type's lock, with the address in the record.
    std::shared_ptr<Server> server_;
    LocalItemCollection<ParticipantConfLink> conferenceLinks_;
    bool tearingDown_ = false;
};

/// As in "{ V:2 1-GPI:1 }".
std::string ParticipantEventsStr(Participant::TParticipantEvents events);

}  // namespace Presence
