/*
 * Turns changes in a conference's membership into volume settings on its local participants. The
 * hooks for added and removed links maintain listeners_, the set of local members, and then set or
 * remove volumes. Settings go through Hear(), which ignores a listener that is not local; removals
 * go straight to SetVolume(). As only local members listen, a remote member is matched with
 * listeners_ alone, a local one with everybody.
 */
#include "bridge/presence/conference.h"

#include <algorithm>
#include <limits>

#include "bridge/presence/participant.h"
#include "foundation/log.h"

namespace IClient {
namespace {

using Link = Presence::ParticipantConfLink;
using Presence::confrequest_t;

constexpr const char* kModule = "Presence";

/// Has the member of `listener`, if it is local, hear the member of `source`.
void Hear(const Link& listener, const Link& source) {
    const auto participant = AsClient(listener.GetParticipant());
    if (!participant || !participant->IsLocal()) return;

    // The media engine's volumes are signed, and a negative one would remove the source.
    constexpr int kLoudest = std::numeric_limits<std::int16_t>::max();
    // The limit applies before the cast: a link volume of 40000 becomes 32767, whereas the bare
    // cast would give -25536. A source that only monitors is set to 0, which keeps it as a source
    // but silent.
    const int volume = source.GetStatus() == confrequest_t::Monitor ? 0 : std::min<int>(listener.GetVolume(), kLoudest);
    participant->SetVolume(source.GetKey().participant, source.GetKey().conference, static_cast<std::int16_t>(volume));
}

bool IsLocalMember(const Link& link) {
    const auto participant = AsClient(link.GetParticipant());
    return participant && participant->IsLocal();
}

}  // namespace

Conference::~Conference() {
    FC_LOG(16, kModule, "IClient::~Conference() confName=" << GetName());
}

void Conference::UpdateVolumeBothWays(const Link& link) const {
    FC_LOG(16, kModule, "UpdateVolumeBothWays()" << link.GetKey().participant);
    if (!link.IsComplete()) return;
    // Two remote members have nothing to set between them, so a remote link needs only the local
    // members. With 2 local members among 500, a remote newcomer is matched with 2 links and a
    // local one with all.
    for (const auto& other : IsLocalMember(link) ? GetParticipants() : ListenerLinks()) {
        // The list may hold the link itself, and a member must not hear itself.
        if (*other == link) continue;
        Hear(*other, link);
        Hear(link, *other);
    }
}

void Conference::UpdateVolume(const Link& link) const {
    if (!link.IsComplete()) return;
    const auto members = GetParticipants();
    FC_LOG(32, kModule, "Conference::UpdateVolume() - looping through " << members.size() << " links in" << GetKey());
    for (const auto& other : members) {
        const auto status = other->GetStatus();
        // A monitoring source is at 0 whatever the listener's volume, so a change of that volume
        // cannot affect it.
        if (*other == link || status == confrequest_t::Monitor) continue;
        if (status == confrequest_t::Leave || IsJoinRequest(status)) {
            Hear(link, *other);
        } else {
            FC_LOG(2, kModule, "UpdateVolume permission UNKNOWN, perm=" << NumberOf(status));
        }
    }
}

void Conference::OnParticipantLinkAdded(const std::shared_ptr<Link>& link, bool isProgram) {
    FC_LOG(16, kModule, "Conference::OnParticipantLinkAdded() - " << link->GetKey().participant);
    // Done for program links as well, though these set no volumes here: the member must be known
    // as a listener when others come or go.
    if (IsLocalMember(*link)) AddListener(link->GetKey().participant);
    if (!isProgram) UpdateVolumeBothWays(*link);
}

void Conference::OnParticipantLinkRemoved(const std::shared_ptr<Link>& link) {
    const auto leaver = link->GetKey().participant;
    FC_LOG(16, kModule, "Conference::OnParticipantLinkRemoved() - " << leaver);
    // Before the loop, so that a local leaver is not among the listeners told to drop it. For a
    // remote leaver this erases nothing.
    listeners_.erase(leaver);
    if (!link->IsComplete()) return;
    for (const auto& listener : ListenerLinks()) {
        AsClient(listener->GetParticipant())->SetVolume(leaver, GetKey(), Participant::kRemoveVolume);
    }
}

// Resolves the stored keys to links at the time of the call. A listener with no link to this
// conference in the collection is left out, so the result can be shorter than listeners_.
std::vector<std::shared_ptr<Link>> Conference::ListenerLinks() const {
    std::vector<std::shared_ptr<Link>> links;
    for (const auto listener : listeners_) {
        if (auto link = ParticipantLinks().LookupById({listener, GetKey()})) links.push_back(std::move(link));
    }
    return links;
}

void Conference::OnNameAndStatusChanged() {
    FC_LOG(32, kModule, "OnNameAndStatusChanged() called");
}

void Conference::OnStatusChanged() {
    FC_LOG(32, kModule, "OnStatusChanged() called");
}

void Conference::OnNameChanged() {
    FC_LOG(32, kModule, "OnNameChanged() called");
}

void Conference::OnTearDown() {
    FC_LOG(32, kModule, "OnTearDown() called");
}

void Conference::OnConferenceLinkAdded(const std::shared_ptr<Presence::ConfConfLink>& /*link*/) {
    FC_LOG(32, kModule, "OnConferenceLinkAdded() called");
}

void Conference::OnConferenceLinkRemoved(const std::shared_ptr<Presence::ConfConfLink>& /*link*/) {
    FC_LOG(32, kModule, "OnConferenceLinkRemoved() called");
}

}  // namespace IClient
