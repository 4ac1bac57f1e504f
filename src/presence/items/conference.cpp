/*
 * Keeps the two link collections of a conference or program and answers questions about its
 * members by searching them. A link is stored first and announced to the hook afterwards; on
 * removal, too, the collection changes before the hook runs. Whether a program feeds this
 * conference, and with an IFB dim level, is cached in two atomic flags that follow the program
 * links. TearDownRelationships closes both collections, after which adding fails.
 */
#include "presence/items/conference.h"

#include "foundation/log.h"

namespace Presence {
namespace {

constexpr const char* kModule = "Collections";

}  // namespace

Conference::~Conference() {
    if (!participantLinks_.IsEmpty()) {
        FC_LOG(2, kModule, "~Conference() ALERT: Conference destruction while ParticipantConf Links still referenced");
    }
    // A ConfConfLink holds its ends by shared pointer, so a shared conference gets here with links
    // left only if such a link has no pointer to it.
    if (!conferenceLinks_.IsEmpty()) {
        FC_LOG(2, kModule, "~Conference() ALERT: Conference destruction while ConferenceConf Links still referenced");
    }
}

void Conference::SetName(std::string_view name) {
    if (Write(&Data::GetName, &Data::SetName, name)) OnNameChanged();
}

bool Conference::Merge(ConferenceData& update) {
    if (!MergeData(update)) return false;
    // Compares after the merge, when `update` is expected to hold the former name.
    if (GetName() != update.GetName()) OnNameChanged();
    return true;
}

bool Conference::AddParticipant(const std::shared_ptr<ParticipantConfLink>& link) {
    FC_LOG(64, kModule, "AddParticipant() confId=" << GetKey() << " participantId=" << link->GetKey().participant);
    if (!participantLinks_.Add(link, true)) {
        FC_LOG(4, kModule, "m_ParticipantConfLinks.Add() failed, collection closed");
        return false;
    }
    // The hook learns from the key's range whether the member joined a program or a conference.
    OnParticipantLinkAdded(link, GetKey().IsProgram());
    return true;
}

void Conference::RemoveParticipant(const std::shared_ptr<ParticipantConfLink>& link) {
    FC_LOG(64, kModule, "RemoveParticipant() confId=" << GetKey() << " participantId=" << link->GetKey().participant);
    participantLinks_.Remove(link, false);
    OnParticipantLinkRemoved(link);
}

bool Conference::AddConference(const std::shared_ptr<ConfConfLink>& link) {
    FC_LOG(64, kModule, "AddConference() thisConf=" << GetKey() << " otherConf=" << link->GetKey());
    if (!conferenceLinks_.Add(link, true)) {
        FC_LOG(4, kModule, "m_ConferenceConfLinks.Add() failed, collection closed");
        return false;
    }
    // The same link is stored at both ends, but only the fed end sets its flags. With a link from
    // program 900 to conference 5, conference 5 passes this test and 900 does not.
    if (link->GetKey().conference == GetKey()) {
        programAssigned_ = true;
        if (link->IsIFBDimLevelSet()) programIfb_ = true;
    }
    OnConferenceLinkAdded(link);
    return true;
}

void Conference::RemoveConference(const std::shared_ptr<ConfConfLink>& link) {
    FC_LOG(64, kModule, "RemoveConference() thisConf=" << GetKey() << " otherConf=" << link->GetKey());
    conferenceLinks_.Remove(link, false);
    // Recomputed rather than cleared, since another program may still feed this conference. The
    // link has to be out of the collection by now, or the search would find it again.
    if (programAssigned_) UpdateProgramAndIfbStatus();
    OnConferenceLinkRemoved(link);
}

bool Conference::TearDownRelationships(ItemOwner& manager) {
    // Both results are stored before they are combined: joining the two calls with && would skip
    // the members as soon as one program link could not be deleted.
    const bool programsUnlinked =
        conferenceLinks_.TearDown([&](const auto& link) { return manager.DeleteConfConfLink(link); });
    const bool membersLeft =
        participantLinks_.TearDown([&](const auto& link) { return manager.DeleteParticipantConfLink(link); });
    OnTearDown();
    // Runs after the program links are torn down, so the flags reflect what is left of them.
    UpdateProgramAndIfbStatus();
    return programsUnlinked && membersLeft;
}

void Conference::RemoveAllLinks() {
    participantLinks_.RemoveAll(false);
    conferenceLinks_.RemoveAll(false);
}

void Conference::UpdateProgramAndIfbStatus() {
    // Links in which this item is the program are passed over, so a program that only feeds others
    // ends with both flags false.
    const auto feed = conferenceLinks_.FindIf([&](const auto& link) { return link.GetKey().conference == GetKey(); });
    programAssigned_ = feed != nullptr;
    // A level of 0 or of kNoIfbDimLevel counts as not set.
    programIfb_ = feed && feed->IsIFBDimLevelSet();
}

// Meant for the program's end of the link: it searches the links on each call and accepts any
// match, where the cached flags look at the first feeding link.
bool Conference::IsProgramIFBEnable(const ConferenceKey& conference) const {
    const auto dims = [&](const auto& link) {
        return link.GetKey().conference == conference && link.IsIFBDimLevelSet();
    };
    return conferenceLinks_.FindIf(dims) != nullptr;
}

bool Conference::HasConferenceConfLink(const ConferenceConfLinkKey& key) const {
    return conferenceLinks_.LookupById(key) != nullptr;
}

bool Conference::HasParticipantConfLink(const ParticipantConfLinkKey& key) const {
    return participantLinks_.LookupById(key) != nullptr;
}

bool Conference::HasParticipantConfLink(const std::shared_ptr<ParticipantConfLink>& link) const {
    // The key alone is not enough: a different link object stored under the same key gives false,
    // as does null.
    return link && participantLinks_.LookupById(link->GetKey()) == link;
}

bool Conference::HasTalker() const {
    // Relies on the order of confrequest_t: each enumerator placed after Monitor makes its member
    // a talker.
    const auto talks = [](const auto& link) { return link.GetStatus() > confrequest_t::Monitor; };
    return participantLinks_.FindIf(talks) != nullptr;
}

bool Conference::HasCaller() const {
    return participantLinks_.FindIf(&ParticipantConfLink::IsCallSet) != nullptr;
}

bool Conference::HasCallerOtherParticipants(ParticipantKey self) const {
    return !GetCallers(self).empty();
}

bool Conference::HasEventOnOtherParticipants(ParticipantKey self, ParticipantConfLink::TConferenceEvents mask) const {
    const auto signals = [&](const auto& link) {
        // One shared bit is enough: events 0x5 match mask 0x4, but not mask 0x2. A mask of 0
        // matches nobody.
        return link.GetKey().participant != self && (link.GetConferenceEvents() & mask) != 0;
    };
    return participantLinks_.FindIf(signals) != nullptr;
}

std::vector<ParticipantKey> Conference::GetCallers(ParticipantKey except) const {
    std::vector<ParticipantKey> callers;
    participantLinks_.iterateCollection([&](const auto& link) {
        const auto member = link->GetKey().participant;
        if (member != except && link->IsCallSet()) callers.push_back(member);
        return true;
    });
    return callers;
}

std::ostream& operator<<(std::ostream& out, const Conference& conference) {
    out << '[' << conference.GetKey() << " name=" << conference.GetName();
    if (conference.IsProgramAssigned()) out << " PGM";
    if (conference.IsProgramIFB()) out << " IFB";
    return out << " ]";
}

}  // namespace Presence
