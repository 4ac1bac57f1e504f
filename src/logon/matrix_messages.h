#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/bytes.h"

// The two messages of the matrix's log-on. Stateless; any thread.

using Ipv4Bytes = std::array<std::uint8_t, 4>;

/// Where an answer names no address.
constexpr Ipv4Bytes kNoAddress{255, 255, 255, 255};

/// User names travel cut, or filled with zeros, to this many bytes.
constexpr std::size_t kPanelNameSize = 10;

/// An answer that begins with this byte is a refusal, and has no further fields.
constexpr std::uint8_t kLoginRefused = 0xFF;

struct LoginRequest {
    using Identifier = std::array<std::uint8_t, 16>;

    std::string panelName;
    std::uint8_t networkType = 0;  ///< 0 to 3.
    std::uint16_t panelType = 0;   ///< What the matrix is told.
    int configuredPanelType = 0;   ///< Selects the message type of a request with an identifier.
    std::optional<Identifier> uniqueIdentifier;
};

struct LoginResponse {
    std::uint8_t messageLength = 0;
    Ipv4Bytes loginServerIp = kNoAddress;  ///< As the matrix sees it.
    std::uint16_t loginPort = 0;
    Ipv4Bytes mediaServerIp{};
    std::uint16_t mediaPort = 0;
    Ipv4Bytes mediaServerIp2{};
    std::uint16_t mediaPort2 = 0;

    // Only in the answer to a request with an identifier.
    std::uint16_t FailureCode = 0;  ///< 0: accepted.
    std::string ConnectUsername;
};

/// The block to send: the request, then two zero bytes that its length does not count.
ByteVector LoginRequestToNetBuff(const LoginRequest& request);

/// Reads an answer that is no refusal. Nothing while `received` lacks a field that the log-on needs.
std::optional<LoginResponse> NetBuffToLoginResponse(ByteSpan received, bool requestHadIdentifier);

std::string ConvertIpV4AddressToStr(const Ipv4Bytes& address);
