/*
 * Keeps the state of one participant-conference link and reports changes to it through hooks that
 * a derived class implements. Part of the state lives in the data record, while volume, mute and
 * the two ends are fields beside it. Setters store first and call their hook afterwards, so a hook
 * that reads the link finds the new value. Merge takes in a whole record and reports the fields
 * that differ through the same hooks.
 */
#include "presence/items/participant_conf_link.h"

#include "foundation/log.h"
#include "presence/items/conference.h"
#include "presence/items/link_end.h"
#include "presence/items/participant.h"

namespace Presence {
namespace {

constexpr const char* kModule = "Collections";

}  // namespace

// The ends may arrive in either order, and the setter that finds both present calls OnCompletion.
// While the conference is missing, this stores the participant and returns true without the hook.
bool ParticipantConfLink::SetParticipant(const std::shared_ptr<Participant>& participant) {
    if (!SetLinkEnd(GetItemLock(), participant_, participant)) return false;
    if (IsComplete()) OnCompletion();
    return true;
}

bool ParticipantConfLink::SetConference(const std::shared_ptr<Conference>& conference) {
    if (!SetLinkEnd(GetItemLock(), conference_, conference)) return false;
    if (IsComplete()) OnCompletion();
    return true;
}

void ParticipantConfLink::TearDownRelationships() {
    // Keeps the link alive while its ends let go of it below. shared_from_this throws
    // std::bad_weak_ptr when no shared_ptr owns the link.
    const auto self = shared_from_this();
    const auto participant = GetParticipant();
    const auto conference = GetConference();
    FC_LOG(16, kModule,
           "TearDownRelationships() confName=" << NameOfEnd(conference, "N/A")
                                               << " participant=" << NameOfEnd(participant, "N/A"));
    if (participant) participant->RemoveConference(self);
    if (conference) conference->RemoveParticipant(self);
}

bool ParticipantConfLink::IsTalking() const {
    const auto status = GetStatus();
    return status == confrequest_t::TalkAndListen || status == confrequest_t::Listen;
}

void ParticipantConfLink::SetStatus(confrequest_t status, bool force) {
    FC_LOG(16, kModule, "ParticipantConfLink::SetStatus() - status " << NumberOf(status) << ", force " << force);
    if (force) {
        Modify([&](Data& data) { data.SetStatus(status); });
    } else if (!Write(&Data::GetStatus, &Data::SetStatus, status)) {
        return;
    }
    OnStatusChanged();
}

void ParticipantConfLink::SetIfbDimLevel(std::int64_t level) {
    if (Write(&Data::GetIfbDimLevel, &Data::SetIfbDimLevel, level)) OnIFBDimLevelChanged();
}

void ParticipantConfLink::SetCall(bool call) {
    if (Write(&Data::IsCallSet, &Data::SetCallSet, call)) OnCallIndicationChanged();
}

void ParticipantConfLink::ToggleRMKFlag() {
    Modify([](Data& data) { data.SetRmkToggleBit(!data.GetRmkToggleBit()); });
    OnRMKIndication();
}

auto ParticipantConfLink::SetConferenceEvents(TConferenceEvents events, TConferenceEvents mask) -> TConferenceEvents {
    const auto changed = Modify([&](Data& data) {
        // XOR finds the bits that differ, and the mask drops those the caller does not address.
        // With 1 stored, events 2 and mask 2, (1 ^ 2) & 2 gives 2, so 1 ^ 2 = 3 is stored and 2 is
        // returned.
        const auto flipped = (data.GetConferenceEvents() ^ events) & mask;
        if (flipped != 0) data.SetConferenceEvents(data.GetConferenceEvents() ^ flipped);
        return flipped;
    });
    if (changed != 0) OnConferenceEvents();
    return changed;
}

bool ParticipantConfLink::Merge(ParticipantConfLinkData& update) {
    // Copied before the merge, so the comparisons below do not depend on what data.Merge does to
    // `update`. An accepted update with equal fields returns true and calls no hook.
    const auto after = update.GetFields();
    Data::Fields before;
    const bool accepted = Modify([&](Data& data) {
        before = data.GetFields();
        return data.Merge(update);
    });
    if (!accepted) return false;

    if (after.status != before.status) OnStatusChanged();
    if (after.ifbDimLevel != before.ifbDimLevel) OnIFBDimLevelChanged();
    if (after.callSet != before.callSet) OnCallIndicationChanged();
    if (after.rmkToggleBit != before.rmkToggleBit) OnRMKIndication();
    if (after.conferenceEvents != before.conferenceEvents) OnConferenceEvents();
    return true;
}

std::uint16_t ParticipantConfLink::GetVolume() const {
    // One lock covers both reads, so the mute flag and the volume belong to the same moment.
    std::shared_lock lock{GetItemLock()};
    return muted_ ? 0 : volume_;
}

void ParticipantConfLink::SetVolume(std::uint16_t volume, bool notify) {
    FC_LOG(16, kModule, "ParticipantConfLink::SetVolume() - volume " << volume << ", bNotifyOnVolumeChange " << notify);
    // The volume is stored even while muted. With 50 stored and mute on, SetVolume(80, true)
    // passes 50 to the hook, GetVolume still gives 0, and unmuting brings back 80.
    const auto oldVolume = ExchangeField(volume_, volume);
    if (notify && oldVolume != volume) OnVolumeChanged(oldVolume);
}

void ParticipantConfLink::SetMuted(bool muted) {
    FC_LOG(16, kModule, "ParticipantConfLink::SetMuted() - isMuteSet " << muted);
    if (ExchangeField(muted_, muted) != muted) OnMuteChanged();
}

std::string ConferenceEventsStr(ParticipantConfLink::TConferenceEvents events) {
    std::string text = "{";
    if (events & ParticipantConfLink::kControlEvent) text += " S:1";
    if (events & ParticipantConfLink::kTalkEvent) text += " T:1";
    return text + " }";
}

std::ostream& operator<<(std::ostream& out, const ParticipantConfLink& link) {
    out << '[' << link.GetKey() << " partName=\"" << NameOfEnd(link.GetParticipant()) << "\" confName=\""
        << NameOfEnd(link.GetConference()) << "\" status=" << NumberOf(link.GetStatus())
        << " vol=" << link.GetUnmutedVolume();
    if (link.IsMuted()) out << " MUTE";
    if (link.IsCallSet()) out << " CALL";
    if (link.GetRMKToggleFlag()) out << " RMK";
    // Without a known bit the text is exactly "{ }" and is left out, so this literal must follow
    // the format of ConferenceEventsStr.
    if (const auto events = ConferenceEventsStr(link.GetConferenceEvents()); events != "{ }")
        out << " events=" << events;
    return out << " ]";
}

}  // namespace Presence
