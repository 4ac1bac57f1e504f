#pragma once

#include <memory>

#include "presence/types/keys.h"

namespace Presence {

class ConfConfLink;
class ParticipantConfLink;

/// What an item that is being torn down asks of the Manager: to delete the items that depend on it.
/// Each operation returns whether it did.
class ItemOwner {
public:
    virtual ~ItemOwner() = default;

    virtual bool DeleteParticipant(ParticipantKey key) = 0;
    virtual bool DeleteParticipantConfLink(const std::shared_ptr<ParticipantConfLink>& link) = 0;
    virtual bool DeleteIncompleteParticipantConfLink(ParticipantKey key) = 0;
    virtual bool DeleteConfConfLink(const std::shared_ptr<ConfConfLink>& link) = 0;
};

}  // namespace Presence
