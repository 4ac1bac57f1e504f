#pragma once

// The entries of the list messages: plain records. A key travels as 64 bits, of which the low 32 are read. Each
// printer writes one line, with its newline.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "presence/types/ivp_address.h"
#include "presence/types/keys.h"

struct CVsServerItem {
    Presence::ServerKey id;
    std::string name;
    std::string ip;
    std::optional<IVPAddress> ivp;
    std::optional<bool> local;
    std::optional<bool> linkMaster;
    std::optional<std::uint32_t> connectionStatus;
    std::optional<bool> updateNetworkSettings;
    bool potentiallyOffline = false;
    std::optional<bool> stackBase;

    /// The server's address, or the loopback address, which stands for one that is not yet known.
    IVPAddress Address() const { return ivp.value_or(IVPAddress::LoopbackAddress); }

    bool operator==(const CVsServerItem&) const = default;
};

struct CVsConferenceItem {
    Presence::ConferenceKey id;
    std::string name;
    std::string keyname;
    std::string desc;
    std::optional<bool> remove;
    std::optional<std::uint32_t> perms;

    bool operator==(const CVsConferenceItem&) const = default;
};

/// A participant in a conference.
struct CVsParticipantItem {
    Presence::ParticipantKey id;
    Presence::ConferenceKey confId;
    std::string displayName;
    std::uint32_t type = 0;    ///< A `Presence::clienttype_t`.
    std::uint32_t status = 0;  ///< A `Presence::confrequest_t`.
    std::optional<bool> call;
    std::optional<bool> rmkToggle;
    std::optional<std::uint32_t> conferenceEvents;
    std::optional<std::uint32_t> roleKey;

    Presence::ParticipantConfLinkKey LinkKey() const { return {id, confId}; }

    bool operator==(const CVsParticipantItem&) const = default;
};

/// A program that feeds a conference.
struct CVsConferenceLinkItem {
    Presence::ConferenceConfLinkKey key;
    std::uint32_t ifbDimLevel = 0;
    std::optional<std::uint32_t> confRequest;

    bool operator==(const CVsConferenceLinkItem&) const = default;
};

/// One asset of a component.
struct CVsComponentItem {
    std::uint32_t id = 0;
    std::string string1;
    std::string string2;
    std::uint32_t perms = 0;

    bool operator==(const CVsComponentItem&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CVsServerItem& item);
std::ostream& operator<<(std::ostream& out, const CVsConferenceItem& item);
std::ostream& operator<<(std::ostream& out, const CVsParticipantItem& item);
std::ostream& operator<<(std::ostream& out, const CVsConferenceLinkItem& item);
std::ostream& operator<<(std::ostream& out, const CVsComponentItem& item);
