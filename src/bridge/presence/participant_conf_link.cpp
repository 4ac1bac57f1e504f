#include "bridge/presence/participant_conf_link.h"

#include "bridge/presence/conference.h"
#include "bridge/presence/participant.h"
#include "foundation/log.h"
#include "messages/value_messages.h"

namespace IClient {
namespace {

constexpr const char* kModule = "Presence";

bool JoinsAtFullVolume(Presence::clienttype_t type) {
    using enum Presence::clienttype_t;
    return type == User || type == FourWire || type == Sip || type == Program || type == OptionModule2W ||
           type == OptionModule4W || type == StageAnnounce;
}

}  // namespace

ParticipantConfLink::ParticipantConfLink(const Presence::ParticipantConfLinkKey& key,
                                         Presence::ParticipantConfLinkData& data)
    : Presence::ParticipantConfLink(key, data),
      volumeStableTimer_({}, [this](FCTimer&, bool) { OnVolumeStableTimeout(); }) {}

void ParticipantConfLink::SendVolumeUpdate(std::uint16_t volume) const {
    if (const auto participant = AsClient(GetParticipant())) {
        participant->SendToServer(CVsMsg8_4{CVsMessage::CMD_UPDATE_CONF_VOLUME, GetKey().conference.id, volume});
    }
}

void ParticipantConfLink::OnCompletion() {
    const auto participant = AsClient(GetParticipant());
    if (!participant->IsLocal() || !JoinsAtFullVolume(participant->GetClientType())) return;
    FC_LOG(
        4, kModule,
        "ParticipantConfLink::SetParticipant - " << participant->GetName() << " setting volume to max " << kFullVolume);
    SetVolume(kFullVolume, false);
    OnVolumeChanged(0);
}

void ParticipantConfLink::OnStatusChanged() {
    if (GetStatus() == Presence::confrequest_t::Leave) return;
    if (const auto conference = AsClient(GetConference())) conference->UpdateVolumeBothWays(*this);
}

void ParticipantConfLink::OnVolumeChanged(std::uint16_t oldVolume) {
    FC_LOG(16, kModule, "ParticipantConfLink::OnVolumeChanged() - oldVolume " << oldVolume);
    if (IsMuted()) return;
    PassVolumeOn(oldVolume == 0 && GetVolume() != 0 ? Report::Now : Report::WhenStable);
}

void ParticipantConfLink::OnMuteChanged() {
    FC_LOG(16, kModule, "ParticipantConfLink::OnMuteChanged()");
    if (!IsMuted()) {
        PassVolumeOn(Report::Now);
    } else if (GetUnmutedVolume() != 0) {
        PassVolumeOn(Report::WhenStable);
    }
}

void ParticipantConfLink::PassVolumeOn(Report report) {
    if (report == Report::Now) {
        volumeStableTimer_.Stop();
        SendVolumeUpdate(GetVolume());
    } else {
        volumeStableTimer_.SetInterval(kVolumeStableTime);
    }
    if (const auto conference = AsClient(GetConference())) conference->UpdateVolume(*this);
}

void ParticipantConfLink::OnIFBDimLevelChanged() {
    FC_LOG(32, kModule, "OnIFBDimLevelChanged() called");
}

void ParticipantConfLink::OnCallIndicationChanged() {
    FC_LOG(32, kModule, "OnCallIndicationChanged() called");
}

void ParticipantConfLink::OnRMKIndication() {
    FC_LOG(32, kModule, "OnRMKIndication() called");
}

void ParticipantConfLink::OnConferenceEvents() {
    FC_LOG(32, kModule, "OnConferenceEvents() called");
}

}  // namespace IClient
