#pragma once

#include <memory>
#include <set>

#include "presence/items/conference.h"

namespace IClient {

/// A conference that keeps the media engine's volumes in step with its members. IVP thread.
///
/// A local participant hears every other member at the volume of its own link, but a member who only monitors at 0.
class Conference final : public Presence::Conference {
public:
    using Presence::Conference::Conference;
    ~Conference() override;

    /// Sets how the member of `link` hears the others, and how they hear it.
    void UpdateVolumeBothWays(const Presence::ParticipantConfLink& link) const;

    /// Sets how the member of `link` hears the others, after its volume or mute changed.
    void UpdateVolume(const Presence::ParticipantConfLink& link) const;

    /// Notes that a member is local.
    void AddListener(Presence::ParticipantKey member) { listeners_.insert(member); }

private:
    void OnNameAndStatusChanged() override;
    void OnStatusChanged() override;
    void OnNameChanged() override;
    void OnTearDown() override;
    void OnParticipantLinkAdded(const std::shared_ptr<Presence::ParticipantConfLink>& link, bool isProgram) override;
    void OnParticipantLinkRemoved(const std::shared_ptr<Presence::ParticipantConfLink>& link) override;
    void OnConferenceLinkAdded(const std::shared_ptr<Presence::ConfConfLink>& link) override;
    void OnConferenceLinkRemoved(const std::shared_ptr<Presence::ConfConfLink>& link) override;

    std::vector<std::shared_ptr<Presence::ParticipantConfLink>> ListenerLinks() const;

    /// The local members, so that a remote one coming or going need not walk a crowd.
    std::set<Presence::ParticipantKey> listeners_;
};

/// Every conference in the client's model is of the client's class. Null stays null.
inline std::shared_ptr<Conference> AsClient(std::shared_ptr<Presence::Conference> conference) {
    return std::static_pointer_cast<Conference>(std::move(conference));
}

}  // namespace IClient
