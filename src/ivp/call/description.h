#pragma once

#include <cstdint>
#include <string>

#include "ivp/information_elements.h"

/// Texts of a call, the authentication key among them, are cut to this length.
inline constexpr std::size_t kMaxCallTextLength = 79;

enum class ProcessorType : std::uint8_t {
    Ordinary = 0,  ///< Also every incoming call.
    /// Sets up in haste, names a called number, and enciphers all of a media frame but its call number.
    Matrix = 1,
    Other = 2,  ///< On the wire the same as `Ordinary`.
};

/// Why a call ended. The host sees these numbers.
enum CallEndReason : int {
    CallEndReason_Local = 0,  ///< This side hung up, or gave up retransmitting.
    CallEndReason_Remote = 3,
    CallEndReason_NoAnswer = 5,
    CallEndReason_Unsupported = 12,  ///< The codec or its framing was refused.
    CallEndReason_Denied = 14,
    CallEndReason_NetworkTimeout = 21,
    CallEndReason_None = 26,
};

/// What to do with an incoming call.
enum class eIVPAnswerCallResponse { AnswerNow = 0, Deny = 1, Pending = 2 };

/// What the caller says in its NEW.
struct CallDescription {
    std::uint32_t userId = 0;
    std::string username;
    std::string displayname;
    std::string callednumber;  ///< Matrix calls only.
    std::string callingName;
    std::string encryptKey;  ///< 32 hexadecimal digits. A secret.
    std::string authKey;     ///< Up to 79 characters, or empty. A secret.
    std::uint8_t protectionLevel = 0;
    std::uint32_t codecFamily = 0;
    std::uint16_t samplingRate = 0;
    additionalProvisioning_ provisioning;
};

/// An outgoing call.
struct ContactParameters {
    std::string host;  ///< A dotted IPv4 address or a host name.
    std::uint16_t port = 0;
    bool encrypted = false;
    CallDescription description;
};
