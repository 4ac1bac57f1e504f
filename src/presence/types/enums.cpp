/*
 * Translates the presence enumerations into display texts, and numbers or participant names back
 * into enumeration values. Enumerations without gaps use tables indexed by value through TextAt;
 * client types have gaps, so they are searched for in kClientTypes, which serves text, token and
 * name lookup alike. A value that no table or case covers ends in a fallback, never in a read past
 * a table.
 */
#include "presence/types/enums.h"

#include <algorithm>
#include <array>

namespace Presence {
namespace {

struct ClientType {
    clienttype_t type;
    const char* text;
    std::string_view token;  ///< Empty for a type that no name stands for.
};

// Searches take the first match, so a type or a non-empty token should appear in one row only. A
// type without a row here prints as "TYPE_UNKNOWN" and has no token.
constexpr auto kClientTypes = std::to_array<ClientType>({
    {clienttype_t::None, "None", ""},
    {clienttype_t::User, "User", ""},
    {clienttype_t::FourWire, "4W", ""},
    {clienttype_t::Sip, "SIP", ""},
    {clienttype_t::TamborilGeneric, "tamboril generic", ""},
    {clienttype_t::MasterStation, "master station", "ms"},
    {clienttype_t::Program, "program", "pg"},
    {clienttype_t::Beltpack, "beltpack", "bp"},
    {clienttype_t::OptionModule2W, "Option module 2W", "om2"},
    {clienttype_t::OptionModule4W, "Option module 4W", "om4"},
    {clienttype_t::RemoteStation, "remote station", "rs"},
    {clienttype_t::SpeakerStation, "speaker station", "ss"},
    {clienttype_t::StageAnnounce, "stage announce", "sa"},
    {clienttype_t::UserStation, "user station", "us"},
    {clienttype_t::BeltpackV2, "beltpack-v2", "bpv2"},
    {clienttype_t::Rk2W, "RK 2W", "rk2"},
    {clienttype_t::Rk4W, "RK 4W", "rk4"},
    {clienttype_t::RkTpx48, "RK TPX48", "rktpx"},
    {clienttype_t::RkSip, "RK SIP", "rksip"},
    {clienttype_t::Tovani, "Tovani", "tvn"},
    {clienttype_t::Vessbp, "vessbp", "vessbp"},
    {clienttype_t::Meridax, "meridax", "meridax"},
    {clienttype_t::Generic, "generic", "generic"},
});

// Null when the type has no row. The result points into the static table, so it and its texts stay
// valid for the whole run.
const ClientType* FindClientType(clienttype_t type) {
    const auto* found = std::ranges::find(kClientTypes, type, &ClientType::type);
    return found == kClientTypes.end() ? nullptr : found;
}

/// The text at the position of `value`, or `fallback` beyond the table.
template <class Enum, std::size_t Count>
const char* TextAt(const std::array<const char*, Count>& texts, Enum value, const char* fallback) {
    // The table must follow the enumeration's order from 0 without gaps. With the twelve user
    // statuses, 11 gives "On Air" and 12 gives the fallback.
    const auto index = static_cast<std::size_t>(value);
    return index < Count ? texts[index] : fallback;
}

// The range is checked on the signed number before the cast, so negatives are caught too: with
// `last` 2, the value 2 is kept while 3 and -1 give 0. It suits only enumerations that use every
// number up to `last`.
template <class Enum>
Enum ValueUpTo(Enum last, int value) {
    return value >= 0 && value <= static_cast<int>(last) ? static_cast<Enum>(value) : Enum{};
}

}  // namespace

// A switch instead of a table, because the values jump from 3 to 10. A number without a case
// leaves the switch and reaches the last return.
const char* GetConfRequestStr(confrequest_t request) {
    switch (request) {
        case confrequest_t::Leave:
            return "LEAVE";
        case confrequest_t::Monitor:
            return "MONITOR";
        case confrequest_t::TalkAndListen:
            return "TALK&LISTEN";
        case confrequest_t::Listen:
            return "LISTEN";
        case confrequest_t::HM:
            return "HM";
        case confrequest_t::Interlock:
            return "INTERLOCK";
    }
    return "REQUEST_UNKNOWN";
}

const char* GetVoxStatusStr(eVoxStatus_t status) {
    static constexpr std::array kTexts{"unknown", "silence", "voice"};
    return TextAt(kTexts, status, "unknown");
}

// The two unknown texts differ on purpose of telling: "Status Unknown" is the reported value 0,
// "STATUS_UNKNOWN" a number beyond the table.
const char* GetUserStatusStr(clientstatus_t status) {
    static constexpr std::array kTexts{"Status Unknown", "Offline",       "Initializing",   "Connecting",
                                       "Online",         "Invisible",     "Away",           "Be Right Back",
                                       "Away For Lunch", "Not Available", "Do Not Disturb", "On Air"};
    return TextAt(kTexts, status, "STATUS_UNKNOWN");
}

const char* GetUserTypeStr(clienttype_t type) {
    const auto* known = FindClientType(type);
    return known ? known->text : "TYPE_UNKNOWN";
}

// Returns a string, not a pointer, because the text for an unlisted code is built here and ends
// with its number, such as 13.
std::string ExternalConnectionStatusStr(ExternalConnectionStatus status) {
    static constexpr std::array kTexts{"unknown",     "not_connected",  "connecting", "connected",       "disconnected",
                                       "auth_failed", "already_in_use", "wrong_user", "security_denial", "wrong_type",
                                       "ECS_RINGING", "ECS_ANSWERING",  "ECS_BUSY"};
    if (const char* text = TextAt(kTexts, status, nullptr)) return text;
    return "Unkown code " + std::to_string(static_cast<std::uint32_t>(status));
}

clientstatus_t ConvertValueToEnumClientStatus(int value) {
    return ValueUpTo(clientstatus_t::OnAir, value);
}

mastertype_t ConvertValueToEnumMasterType(int value) {
    return ValueUpTo(mastertype_t::Last, value);
}

// "client_ivr.ms.4" gives the token "ms" and so MasterStation; "client_ivr...ms" gives the same.
// The match is exact and case-sensitive.
clienttype_t RetrieveTypeFromName(std::string_view name) {
    constexpr std::string_view kPrefix = "client_ivr.";
    if (!name.starts_with(kPrefix)) return clienttype_t::None;

    // A run of dots is one separator.
    const auto start = name.find_first_not_of('.', kPrefix.size());
    // Nothing but dots, or nothing at all, follows the prefix.
    if (start == std::string_view::npos) return clienttype_t::None;
    // Without a further dot, find returns npos and the huge length is cut at the end of the name,
    // so "client_ivr.ms" works too. The token holds at least one character, which keeps it from
    // matching the rows whose token is empty.
    const auto token = name.substr(start, name.find('.', start) - start);

    const auto* found = std::ranges::find(kClientTypes, token, &ClientType::token);
    return found == kClientTypes.end() ? clienttype_t::None : found->type;
}

// Empty both for a type without a row and for a row without a token.
std::string_view GetTypeToken(clienttype_t type) {
    const auto* known = FindClientType(type);
    return known ? known->token : std::string_view{};
}

}  // namespace Presence
