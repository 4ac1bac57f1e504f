/*
 * Maintains the links between participants and conferences: joining, leaving, volume, mute and
 * incoming call events. Joins and leaves both pass through ModifyConferenceImpl(), which looks up
 * the two ends, stores a link record and has DidAddParticipantConfLink() make link, participant
 * and conference refer to each other. The collection from ParticipantConfLinks() is the shared
 * state, keyed by participant plus conference. A link has to be torn down before it is removed
 * from that collection, and the delete path and the failed join path both keep this order.
 */
#include <limits>

#include "foundation/log.h"
#include "presence/manager/manager.h"

namespace Presence {
namespace {

using LinkPointer = std::shared_ptr<ParticipantConfLink>;

// Stores a record with no IFB dim level and both flags false under the key. It does no wiring, so
// a caller that needs the link attached to its participant and conference has to do that itself.
LinkPointer StoreFreshRecord(ItemCollection<ParticipantConfLink>& links, const ParticipantConfLinkKey& key,
                             confrequest_t status) {
    ParticipantConfLinkData data{status, kNoIfbDimLevel, false, false};
    return links.AddOrUpdate(key, data);
}

}  // namespace

// A Leave request is accepted here as well and then yields nullptr even when the leave succeeded,
// so a null result alone does not mean failure.
LinkPointer Manager::JoinConference(const ParticipantConfLinkKey& key, confrequest_t request) {
    return ModifyConferenceImpl(key, request, false);
}

// Differs from JoinConference() only when the participant or the conference is unknown: the record
// is then stored unattached instead of the request being dropped.
LinkPointer Manager::JoinConferenceWithImcomplete(const ParticipantConfLinkKey& key, confrequest_t request) {
    return ModifyConferenceImpl(key, request, true);
}

// Handles Leave first, then rejects anything that is not a join request, so the code below sees
// only join states. A non-null result is either a link obtained through AddParticipantConfLink()
// or, if incompleteAllowed is set, a bare record whose ends were not both found.
LinkPointer Manager::ModifyConferenceImpl(const ParticipantConfLinkKey& key, confrequest_t request,
                                          bool incompleteAllowed) {
    if (request == confrequest_t::Leave) {
        const bool left = LeaveConference(key);
        FC_LOG(16, kLogModule, "LeaveConference... " << key << " result=" << left);
        return nullptr;
    }
    if (!IsJoinRequest(request)) {
        FC_LOG(16, kLogModule,
               "ModifyConference() Failed to modify conference to unknown status(" << NumberOf(request) << ")");
        return nullptr;
    }

    FC_LOG(32, kLogModule, "ModifyConference(): Joining Conference... " << key << " status=" << NumberOf(request));
    const auto participant = GetParticipant(key.participant);
    const auto conference = GetConference(key.conference);
    if (!participant || !conference) {
        FC_LOG(4, kLogModule,
               "ModifyConferenceImpl(): Incomplete part Conf link(" << key << " ) pPart=" << participant
                                                                    << " pConf=" << conference);
        // This record skips DidAddParticipantConfLink(), since at least one of the objects it
        // would refer to does not exist.
        return incompleteAllowed ? StoreFreshRecord(ParticipantConfLinks(), key, request) : nullptr;
    }

    auto link = AddParticipantConfLink(request, participant, conference);
    if (!link) {
        FC_LOG(2, kLogModule,
               "Part-Conf link failed to be created between " << key.participant << " and " << key.conference);
        return nullptr;
    }
    // Needed for a link that already existed: AddParticipantConfLink() returns it with its old
    // status, and only this call applies the new request.
    link->SetStatus(request, true);
    return link;
}

// Leaving is idempotent: true means the link is gone afterwards, whether or not this call removed
// it.
bool Manager::LeaveConference(const ParticipantConfLinkKey& key) {
    FC_LOG(32, kLogModule, "ModifyConference(): Leaving Conference... " << key);
    if (!DeleteParticipantConfLink(key)) {
        FC_LOG(16, kLogModule, "ModifyConference() -LEAVE- ParticipantConfLink was already deleted?" << key);
        // Deletion fails either because there was no link or because removal from the collection
        // failed. Looking again tells the two apart: an absent link gives true, one that is still
        // stored gives false. Without created collections, absence proves nothing and the result
        // is false.
        return isCollectionsCreated() && !GetParticipantConfLink(key);
    }
    // Runs after the link is gone, so the conference no longer counts this participant when its
    // own deletion is decided. The outcome is only logged, because the leave has succeeded either
    // way.
    if (DeleteConference(key.conference, false)) {
        FC_LOG(4, kLogModule, "LeaveConference Conference deleted because of leave on " << key);
    }
    return true;
}

// Returns the stored link if there is one, otherwise creates and wires a new one. The status
// argument is used only for a new record. When wiring fails the record is taken out again, so
// callers never receive a half-attached link from the creation path.
LinkPointer Manager::AddParticipantConfLink(confrequest_t status, const std::shared_ptr<Participant>& participant,
                                            const std::shared_ptr<Conference>& conference) {
    if (!participant || !conference) return nullptr;
    const ParticipantConfLinkKey key{participant->GetKey(), conference->GetKey()};
    if (auto known = GetParticipantConfLink(key)) {
        FC_LOG(32, kLogModule, "Manager::AddParticipantConfLink(): returning existing participant-conf link...");
        return known;
    }

    auto link = StoreFreshRecord(ParticipantConfLinks(), key, status);
    if (!link) {
        FC_LOG(16, kLogModule,
               "Manager::AddParticipantConfLink() Failed to instantiate a new ParticipantConfLink  object");
        return nullptr;
    }
    FC_LOG(32, kLogModule, "AddParticipantConfLink() Participant-Conf link creation successful key=" << key);
    if (DidAddParticipantConfLink(link, participant, conference)) {
        FC_LOG(32, kLogModule, "Manager::AddParticipantConfLink() Participant-Conf link creation successful");
        return link;
    }
    if (!ParticipantConfLinks().Remove(link, false)) {
        FC_LOG(2, kLogModule,
               "AddParticipantConfLink() Failed to remove IvpParticipantConfLink from collection after post-processing "
               "failure");
    }
    return nullptr;
}

// The four steps run in order and stop at the first failure. If SetParticipant() fails, for
// example, neither AddConference() nor AddParticipant() is called. The teardown then clears
// whatever was set, and the caller removes the link from the collection.
bool Manager::DidAddParticipantConfLink(const LinkPointer& link, const std::shared_ptr<Participant>& participant,
                                        const std::shared_ptr<Conference>& conference) {
    if (link->SetConference(conference) && link->SetParticipant(participant) && participant->AddConference(link) &&
        conference->AddParticipant(link)) {
        return true;
    }
    link->TearDownRelationships();
    FC_LOG(4, kLogModule, "DidAddParticipantConfLink() mutual references could not be established");
    return false;
}

LinkPointer Manager::GetParticipantConfLink(const ParticipantConfLinkKey& key) const {
    FC_LOG(32, kLogModule, "Manager::GetParticipantConfLink( " << key << " )");
    return ParticipantConfLinks().LookupById(key);
}

// An unknown key gives a null link, which the overload below turns into false.
bool Manager::DeleteParticipantConfLink(const ParticipantConfLinkKey& key) {
    FC_LOG(32, kLogModule, "DeleteParticipantConfLink( " << key << " )");
    return DeleteParticipantConfLink(GetParticipantConfLink(key));
}

// The status becomes Leave while the link still has its participant and conference. Teardown comes
// next and removal last, so a failed removal leaves a detached link in the collection and returns
// false.
bool Manager::DeleteParticipantConfLink(const LinkPointer& link) {
    if (!link) return false;
    link->SetStatus(confrequest_t::Leave);
    link->TearDownRelationships();
    if (ParticipantConfLinks().Remove(link, false)) return true;
    FC_LOG(2, kLogModule,
           "DeleteParticipantConfLink(): Failed to remove IvpParticipantConfLink from IVPParticipantConfLinks");
    return false;
}

// Deletes the participant's links that lack an end and leaves complete ones alone. With nothing to
// delete the result is true, provided the collections exist.
bool Manager::DeleteIncompleteParticipantConfLink(ParticipantKey key) {
    FC_LOG(32, kLogModule, "DeleteIncompleteParticipantConfLink( " << key << " )");
    bool allDeleted = isCollectionsCreated();
    // LinksOf() returns a separate vector, so deleting from the collection inside the loop does
    // not disturb the iteration.
    for (const auto& link : LinksOf(key)) {
        // The &= operator does not short-circuit: after one failed deletion the remaining
        // incomplete links are still tried, and the result stays false.
        if (!link->IsComplete()) allDeleted &= DeleteParticipantConfLink(link);
    }
    return allDeleted;
}

// A program key reaches all program links of the participant, any other key at most one link.
// Finding nothing is logged only for a non-program key, as a participant without program links is
// an ordinary case.
void Manager::SetConferenceVolume(const ParticipantConfLinkKey& key, std::uint16_t volume, bool notify) {
    const auto links = LinksAddressedBy(key);
    if (links.empty() && !key.conference.IsProgram()) FC_LOG(8, kLogModule, "Could not set volume of" << key);
    for (const auto& link : links) link->SetVolume(volume, notify);
}

void Manager::MuteConference(const ParticipantConfLinkKey& key) {
    FC_LOG(16, kLogModule,
           "Manager::MuteConference() - " << key << " (" << ParticipantConfLinks().sizeHint() << " part-conf links)");
    for (const auto& link : LinksAddressedBy(key)) link->SetMuted(true);
}

void Manager::UnMuteConference(const ParticipantConfLinkKey& key) {
    FC_LOG(16, kLogModule,
           "Manager::UnMuteConference() - " << key << " (" << ParticipantConfLinks().sizeHint() << " part-conf links)");
    for (const auto& link : LinksAddressedBy(key)) link->SetMuted(false);
}

// Uses an exact lookup, so even a program key changes just that one link, unlike
// SetConferenceVolume(). An unknown key is silently ignored.
void Manager::SetDimProgramVolume(const ParticipantConfLinkKey& key, std::uint16_t volume) {
    if (const auto link = GetParticipantConfLink(key)) link->SetVolume(volume, true);
}

bool Manager::IncomingCallFromParticipant(const ParticipantConfLinkKey& key, bool call) {
    FC_LOG(32, kLogModule, "IncomingCallFromParticipant( from" << key << " c:" << call << " )");
    const auto link = GetParticipantConfLink(key);
    if (!link) {
        FC_LOG(2, kLogModule,
               "IncomingCallFromParticipant() (" << key << ") is currently not registered with presence");
        return false;
    }
    link->SetCall(call);
    return true;
}

// The flag is toggled, not set, so delivering the same message twice does not have the effect of
// delivering it once.
bool Manager::IncomingRMKFromParticipant(const ParticipantConfLinkKey& key) {
    FC_LOG(32, kLogModule, "IncomingRMKFromParticipant( from" << key << " )");
    const auto link = GetParticipantConfLink(key);
    if (!link) {
        FC_LOG(2, kLogModule, "IncomingRMKFromParticipant() (" << key << ") is currently not registered with presence");
        return false;
    }
    link->ToggleRMKFlag();
    return true;
}

// On success, changed receives what SetConferenceEvents() returns; it may be null if the caller
// does not need it. When the link is unknown, changed is left untouched, so it must not be read
// after a false result.
bool Manager::IncomingEventsFromParticipant(const ParticipantConfLinkKey& key,
                                            ParticipantConfLink::TConferenceEvents events,
                                            ParticipantConfLink::TConferenceEvents mask,
                                            ParticipantConfLink::TConferenceEvents* changed) {
    FC_LOG(32, kLogModule, "IncomingEventFromParticipant( " << key << ", s:" << events << ' ' << mask << " )");
    const auto link = GetParticipantConfLink(key);
    if (!link) {
        FC_LOG(16, kLogModule,
               "IncomingEventFromParticipant() link" << key << " is currently not registered with presence");
        return false;
    }
    const auto flipped = link->SetConferenceEvents(events, mask);
    if (changed) *changed = flipped;
    return true;
}

// Selects one participant's links by key range, from the given conference up to the largest 32-bit
// id. Participant 7 with first 100 gives the range {7, 100} to {7, 4294967295}. This depends on
// keys being ordered by participant before conference.
std::vector<LinkPointer> Manager::LinksOf(ParticipantKey participant, ConferenceKey first) const {
    constexpr ConferenceKey kLast{std::numeric_limits<std::uint32_t>::max()};
    return ParticipantConfLinks().Snapshot({participant, first}, {participant, kLast});
}

// For a program key the specific program id is ignored: the range starts at kFirstProgramId and
// covers the participant's links from there up. For other keys both bounds are the key itself,
// giving one link or an empty vector.
std::vector<LinkPointer> Manager::LinksAddressedBy(const ParticipantConfLinkKey& key) const {
    if (key.conference.IsProgram()) return LinksOf(key.participant, ConferenceKey{ConferenceKey::kFirstProgramId});
    return ParticipantConfLinks().Snapshot(key, key);
}

}  // namespace Presence
