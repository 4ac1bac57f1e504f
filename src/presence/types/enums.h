#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The enumerations that servers report. All come off the wire, so each may hold any 32-bit value.
namespace Presence {

/// What a participant asks of a conference, and the status of its link to it.
enum class confrequest_t : std::uint32_t {
    Leave = 0,
    Monitor = 1,
    TalkAndListen = 2,
    Listen = 3,
    HM = 10,
    Interlock = 11,
};

enum class eVoxStatus_t : std::uint32_t { Unknown = 0, Silence = 1, Voice = 2 };

enum class clientstatus_t : std::uint32_t {
    Unknown = 0,
    Offline = 1,
    Initializing = 2,
    Connecting = 3,
    Online = 4,
    Invisible = 5,
    Away = 6,
    BeRightBack = 7,
    AwayForLunch = 8,
    NotAvailable = 9,
    DoNotDisturb = 10,
    OnAir = 11,
};

enum class clienttype_t : std::uint32_t {
    None = 0,
    User = 1,
    FourWire = 2,
    Sip = 3,
    TamborilGeneric = 8,
    MasterStation = 9,
    Program = 10,
    Beltpack = 11,
    OptionModule2W = 12,
    OptionModule4W = 13,
    RemoteStation = 14,
    SpeakerStation = 15,
    StageAnnounce = 16,
    UserStation = 17,
    BeltpackV2 = 18,
    Rk2W = 22,
    Rk4W = 23,
    RkTpx48 = 24,
    RkSip = 25,
    Tovani = 29,
    Vessbp = 30,
    Meridax = 40,
    Generic = 99,
};

enum class ExternalConnectionStatus : std::uint32_t {
    Unknown = 0,
    NotConnected = 1,
    Connecting = 2,
    Connected = 3,
    Disconnected = 4,
    AuthFailed = 5,
    AlreadyInUse = 6,
    WrongUser = 7,
    SecurityDenial = 8,
    WrongType = 9,
    Ringing = 10,
    Answering = 11,
    Busy = 12,
};

/// 0 to 2; the client gives the values no meaning.
enum class mastertype_t : std::uint32_t { None = 0, Last = 2 };

/// The permissions of a conference or channel, handed on as received.
enum class permission_t : std::uint32_t { None = 0 };

/// The number that stands for `value` on the wire and in logs.
template <class Enum>
constexpr std::uint32_t NumberOf(Enum value) {
    return static_cast<std::uint32_t>(value);
}

/// True for the requests that put a participant into a conference.
constexpr bool IsJoinRequest(confrequest_t request) {
    using enum confrequest_t;
    return request == Monitor || request == TalkAndListen || request == Listen || request == HM || request == Interlock;
}

const char* GetConfRequestStr(confrequest_t request);
const char* GetVoxStatusStr(eVoxStatus_t status);
const char* GetUserStatusStr(clientstatus_t status);
const char* GetUserTypeStr(clienttype_t type);
std::string ExternalConnectionStatusStr(ExternalConnectionStatus status);

/// A value out of range gives the enumeration's 0.
clientstatus_t ConvertValueToEnumClientStatus(int value);
mastertype_t ConvertValueToEnumMasterType(int value);

/// The type that a participant name of the form "client_ivr.<token>.<anything>" stands for; None for any other name.
clienttype_t RetrieveTypeFromName(std::string_view name);

/// The token that stands for `type` in such a name; empty when the type has none.
std::string_view GetTypeToken(clienttype_t type);

}  // namespace Presence
