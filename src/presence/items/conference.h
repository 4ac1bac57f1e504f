#pragma once

#include <atomic>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "presence/base/item.h"
#include "presence/base/item_collection.h"
#include "presence/data/conference_data.h"
#include "presence/items/conf_conf_link.h"
#include "presence/items/item_owner.h"
#include "presence/items/participant_conf_link.h"

namespace Presence {

/// A conference or a program, as the range of its key says, with the links of its members and its program links.
/// Any thread.
class Conference : public FcItem<ConferenceKey, ConferenceData>, public std::enable_shared_from_this<Conference> {
public:
    Conference(const ConferenceKey& key, ConferenceData& data) : FcItem(key, data) {}
    ~Conference() override;

    /// A static conference outlives its members and is only removed by force; a conference group is not.
    static constexpr bool IsPermanent(ConferenceKey key) { return key.IsStatic() && !key.IsStacked(); }

    std::string GetName() const { return Read(&Data::GetName); }
    void SetName(std::string_view name);
    bool IsCallConference() const { return GetName().starts_with('.'); }
    bool Merge(ConferenceData& update) override;

    /// Adding fails after TearDownRelationships. Removing calls its hook whether or not the link was here.
    bool AddParticipant(const std::shared_ptr<ParticipantConfLink>& link);
    void RemoveParticipant(const std::shared_ptr<ParticipantConfLink>& link);
    bool AddConference(const std::shared_ptr<ConfConfLink>& link);
    void RemoveConference(const std::shared_ptr<ConfConfLink>& link);

    /// Has `manager` delete every link. True when it deleted them all.
    bool TearDownRelationships(ItemOwner& manager);

    /// Lets go of every link and calls no hook, for when the whole model is dropped.
    void RemoveAllLinks();

    /// Whether a program feeds this conference, and whether that link has an IFB dim level.
    virtual bool IsProgramAssigned() const { return programAssigned_; }
    bool IsProgramIFB() const { return programIfb_; }

    /// Recomputes those two from the first program link.
    void UpdateProgramAndIfbStatus();

    /// Whether one of the links here that feed `conference` has an IFB dim level.
    virtual bool IsProgramIFBEnable(const ConferenceKey& conference) const;

    bool HasConferenceConfLinks() const { return !conferenceLinks_.IsEmpty(); }
    bool HasConferenceConfLink(const ConferenceConfLinkKey& key) const;
    bool HasParticipantConfLink(const ParticipantConfLinkKey& key) const;
    bool HasParticipantConfLink(const std::shared_ptr<ParticipantConfLink>& link) const;

    /// Any member that does more than monitor counts as a talker.
    bool HasTalker() const;
    bool HasCaller() const;
    bool HasCallerOtherParticipants(ParticipantKey self) const;
    bool HasEventOnOtherParticipants(ParticipantKey self, ParticipantConfLink::TConferenceEvents mask) const;

    /// In key order.
    std::vector<std::shared_ptr<ParticipantConfLink>> GetParticipants() const { return participantLinks_.Snapshot(); }
    std::vector<ParticipantKey> GetCallers(ParticipantKey except) const;
    std::vector<std::shared_ptr<ConfConfLink>> CollectConferenceLinks() const { return conferenceLinks_.Snapshot(); }

    const ItemCollection<ParticipantConfLink>& ParticipantLinks() const { return participantLinks_; }

protected:
    /// The model itself never calls these two.
    virtual void OnNameAndStatusChanged() = 0;
    virtual void OnStatusChanged() = 0;

    virtual void OnNameChanged() = 0;
    virtual void OnTearDown() = 0;
    virtual void OnParticipantLinkAdded(const std::shared_ptr<ParticipantConfLink>& link, bool isProgram) = 0;
    virtual void OnParticipantLinkRemoved(const std::shared_ptr<ParticipantConfLink>& link) = 0;
    virtual void OnConferenceLinkAdded(const std::shared_ptr<ConfConfLink>& link) = 0;
    virtual void OnConferenceLinkRemoved(const std::shared_ptr<ConfConfLink>& link) = 0;

private:
    LocalItemCollection<ParticipantConfLink> participantLinks_;
    LocalItemCollection<ConfConfLink> conferenceLinks_;  ///< Those with this conference at either end.
    std::atomic<bool> programAssigned_ = false;
    std::atomic<bool> programIfb_ = false;
};

std::ostream& operator<<(std::ostream& out, const Conference& conference);

}  // namespace Presence
