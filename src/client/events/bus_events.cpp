/*
 * Maps conference requests to commands, and gives the bus events their key names and copies.
 */
#include "client/events/bus_events.h"

#include <array>

#include "presence/types/enums.h"

// Compares in 64 bits, so an oversized request is not cut down to a known one.
eIVPSubclass ConferenceCommandFor(std::int64_t request) {
    const auto is = [request](Presence::confrequest_t known) { return request == static_cast<std::int64_t>(known); };
    if (is(Presence::confrequest_t::Monitor)) return eIVPSubclass::JoinedToMonitor;
    if (is(Presence::confrequest_t::TalkAndListen)) return eIVPSubclass::JoinedToTalkAndListen;
    if (is(Presence::confrequest_t::Listen)) return eIVPSubclass::JoinedToListen;
    return eIVPSubclass::LeftConference;
}

const char* fcEventIP::getDescriptiveKey(eIpEventId key) {
    static constexpr std::array names{"icApiCommand",       "ivpCommand",       "connectionCommand",
                                      "appConferenceEvent", "ipUpdateServerUp", "ipAuthenticateResult",
                                      "rfpDataMsg"};
    // The names follow the enum's order: key 2 gives "connectionCommand". A key outside 0 to 6
    // throws std::out_of_range.
    return names.at(key);
}

std::unique_ptr<fcEvent> fcEventIP::Clone() const {
    return std::make_unique<fcEventIP>(key_, GetId());
}
