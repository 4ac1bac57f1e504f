#pragma once

#include <map>
#include <vector>

#include "presence/types/ivp_address.h"
#include "presence/types/keys.h"

namespace Presence {

/// Lists a participant under its IVP address for as long as it lives, so that a look-up by address need not walk
/// a roster of thousands.
///
/// The list covers every participant of the process, whichever collection holds it, as the type's lock does. Any
/// thread; its lock is the innermost of the model.
class AddressListing {
public:
    AddressListing(IVPAddress address, ParticipantKey key);
    AddressListing(const AddressListing&) = delete;
    AddressListing& operator=(const AddressListing&) = delete;
    ~AddressListing();

    void MoveTo(IVPAddress address);

    /// The keys of the participants at `address`, in order.
    static std::vector<ParticipantKey> KeysAt(IVPAddress address);

private:
    std::multimap<IVPAddress, ParticipantKey>::iterator entry_;
};

}  // namespace Presence
