#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "presence/base/item.h"
#include "presence/data/participant_conf_link_data.h"
#include "presence/types/keys.h"

namespace Presence {

class Conference;
class Participant;

/// Says that a participant is in a conference or listens to a program, and how. Any thread.
///
/// A setter that changes nothing calls no hook.
class ParticipantConfLink : public FcItem<ParticipantConfLinkKey, ParticipantConfLinkData>,
                            public std::enable_shared_from_this<ParticipantConfLink> {
public:
    using TConferenceEvents = std::uint32_t;
    static constexpr TConferenceEvents kControlEvent = 1;
    static constexpr TConferenceEvents kTalkEvent = 2;

    ParticipantConfLink(const ParticipantConfLinkKey& key, ParticipantConfLinkData& data) : FcItem(key, data) {}

    /// Null, or another end than the one already set, is refused. OnCompletion follows once both are there.
    bool SetParticipant(const std::shared_ptr<Participant>& participant);
    bool SetConference(const std::shared_ptr<Conference>& conference);
    std::shared_ptr<Participant> GetParticipant() const { return ReadField(participant_); }
    std::shared_ptr<Conference> GetConference() const { return ReadField(conference_); }
    bool IsComplete() const { return GetParticipant() && GetConference(); }

    /// Takes the link out of both ends. It goes on holding them until it is destroyed.
    void TearDownRelationships();

    confrequest_t GetStatus() const { return Read(&Data::GetStatus); }
    std::int64_t GetIfbDimLevel() const { return Read(&Data::GetIfbDimLevel); }
    bool IsCallSet() const { return Read(&Data::IsCallSet); }
    bool GetRMKToggleFlag() const { return Read(&Data::GetRmkToggleBit); }
    TConferenceEvents GetConferenceEvents() const { return Read(&Data::GetConferenceEvents); }

    /// LISTEN counts as well as TALK&LISTEN.
    bool IsTalking() const;

    /// With `force` an unchanged status counts as a change.
    void SetStatus(confrequest_t status, bool force = false);
    void SetIfbDimLevel(std::int64_t level);
    void SetCall(bool call);
    void ToggleRMKFlag();
    void SetConferenceEvents(TConferenceEvents events) { SetConferenceEvents(events, ~TConferenceEvents{}); }

    /// Replaces the bits under `mask` and returns those that changed.
    TConferenceEvents SetConferenceEvents(TConferenceEvents events, TConferenceEvents mask);
    void SetTalkEvent(bool on) { SetConferenceEvents(on ? kTalkEvent : 0, kTalkEvent); }
    void SetControlEvent(bool on) { SetConferenceEvents(on ? kControlEvent : 0, kControlEvent); }

    bool Merge(ParticipantConfLinkData& update) override;

    // How loud the participant hears the conference. This is the client's own state: it is not in the record.

    /// 0 while muted.
    std::uint16_t GetVolume() const;
    std::uint16_t GetUnmutedVolume() const { return ReadField(volume_); }
    bool IsMuted() const { return ReadField(muted_); }

    void SetVolume(std::uint16_t volume, bool notify);
    void SetUnmutedVolume(std::uint16_t volume) { ExchangeField(volume_, volume); }
    void SetMuted(bool muted);

protected:
    virtual void OnStatusChanged() = 0;
    virtual void OnVolumeChanged(std::uint16_t oldVolume) = 0;
    virtual void OnMuteChanged() = 0;
    virtual void OnIFBDimLevelChanged() = 0;
    virtual void OnCallIndicationChanged() = 0;
    virtual void OnRMKIndication() = 0;
    virtual void OnConferenceEvents() = 0;
    virtual void OnCompletion() = 0;

private:
    std::uint16_t volume_ = 0;
    bool muted_ = false;
    std::shared_ptr<Participant> participant_;
    std::shared_ptr<Conference> conference_;
};

/// As in "{ S:1 T:1 }".
std::string ConferenceEventsStr(ParticipantConfLink::TConferenceEvents events);

std::ostream& operator<<(std::ostream& out, const ParticipantConfLink& link);

}  // namespace Presence
