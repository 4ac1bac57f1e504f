#pragma once

#include <chrono>
#include <cstdint>

#include "foundation/scheduling/timer.h"
#include "presence/items/participant_conf_link.h"

namespace IClient {

/// A membership that passes changes of its volume on: to the media engine at once, and to the server when the volume
/// has settled. Coming out of silence is reported at once too. IVP thread.
class ParticipantConfLink final : public Presence::ParticipantConfLink {
public:
    static constexpr std::uint16_t kFullVolume = 10000;
    static constexpr std::chrono::milliseconds kVolumeStableTime{1000};

    ParticipantConfLink(const Presence::ParticipantConfLinkKey& key, Presence::ParticipantConfLinkData& data);

    void SendVolumeUpdate(std::uint16_t volume) const;

private:
    void OnStatusChanged() override;
    void OnVolumeChanged(std::uint16_t oldVolume) override;
    void OnMuteChanged() override;
    void OnIFBDimLevelChanged() override;
    void OnCallIndicationChanged() override;
    void OnRMKIndication() override;
    void OnConferenceEvents() override;
    void OnCompletion() override;
    void OnVolumeStableTimeout() const { SendVolumeUpdate(GetVolume()); }

    enum class Report { Now, WhenStable };
    void PassVolumeOn(Report report);

    FCTimer volumeStableTimer_;
};

}  // namespace IClient
