#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/events/bus_events.h"
#include "presence/types/enums.h"
#include "presence/types/keys.h"

// The connection events of the bus that have fields. The IVP layer raises them, and turns them into client events.

/// The event of one subclass with the fields of `Payload`: `CDisconnectedConnectionEvent{connectionId, {.reason = 2}}`.
template <eIVPSubclass Subclass, class Payload>
struct BusEventOf final : fcEventConnectionIVP, Payload {
    BusEventOf(int connection, Payload payload)
        : fcEventConnectionIVP{Subclass, connection}, Payload{std::move(payload)} {}
};

struct DisconnectedFields {
    int reason = 0;  ///< 0 to 4.
};
using CDisconnectedConnectionEvent = BusEventOf<eIVPSubclass::Disconnected, DisconnectedFields>;

struct AuthenticatedFields {
    Presence::ServerKey server;
    std::uint64_t serverAddress = 0;  ///< An IVP address, as received.
};
using CAuthenticateConnectionEvent = BusEventOf<eIVPSubclass::Authenticated, AuthenticatedFields>;

struct ParticipantStatusFields {
    Presence::ParticipantKey participant;
    std::uint64_t participantAddress = 0;  ///< An IVP address.
    Presence::clienttype_t participantType{};
    Presence::clientstatus_t status{};
    bool potentiallyOffline = false;
};
using CParticipantEvent = BusEventOf<eIVPSubclass::ParticipantStatus, ParticipantStatusFields>;

struct DisplayNameFields {
    Presence::ParticipantKey participant;
    std::string displayName;
};
using CParticipantDisplayNameEvent = BusEventOf<eIVPSubclass::DisplayNameChanged, DisplayNameFields>;

struct RawDataFields {
    std::vector<std::uint8_t> data;
};
using CRawDataEvent = BusEventOf<eIVPSubclass::RawData, RawDataFields>;

/// About one link of a conference: a participant's, or for ConferencesLinked and ConferencesUnlinked a program's.
struct CConferenceConnectionEvent : fcEventConnectionIVP {
    CConferenceConnectionEvent(eIVPSubclass what, int connection, Presence::ParticipantConfLinkKey link,
                               std::uint32_t first = 0, std::uint32_t second = 0)
        : fcEventConnectionIVP{what, connection},
          participantLink{link},
          firstValue{first},
          secondValue{second},
          isStatusUpdate{true} {}

    CConferenceConnectionEvent(eIVPSubclass what, int connection, Presence::ConferenceConfLinkKey link)
        : fcEventConnectionIVP{what, connection}, isConferenceLink{true}, conferenceLink{link} {}

    [[nodiscard]] Presence::ConferenceKey GetConference() const {
        return isConferenceLink ? conferenceLink.conference : participantLink.conference;
    }

    bool isConferenceLink = false;  ///< Which of the two keys is set.
    Presence::ConferenceConfLinkKey conferenceLink;
    Presence::ParticipantConfLinkKey participantLink;
    std::uint32_t firstValue = 0;  ///< The request status of one who joins or leaves, or a conference's permission.
    std::uint32_t secondValue = 0;
    bool isStatusUpdate = false;
    bool isParticipantUpdate = false;
};

/// ConferenceUpdated, or ConferenceRemoved with the defaults.
struct CConferenceConfigEvent final : CConferenceConnectionEvent {
    using CConferenceConnectionEvent::CConferenceConnectionEvent;

    std::string name;
    int index = 0;  ///< The conference's place in the list that it came in.
    int count = 1;  ///< The length of that list.
};
