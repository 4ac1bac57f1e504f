#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "foundation/system/socket.h"
#include "ivp/frame.h"

/// The IPv4 or IPv6 address and UDP port of a peer. A plain value.
class PeerAddress {
public:
    /// May block while a host name is looked up.
    static std::optional<PeerAddress> Resolve(const std::string& host, std::uint16_t port);

    /// From the top: the last four address bytes in reverse, the port, the call number.
    ConnectionToken TokenFor(std::uint16_t callNumber) const;

    std::uint16_t Port() const;

    /// The same family, address and port.
    bool operator==(const PeerAddress& other) const;

    // For the socket calls.
    sockaddr* Raw() { return &address_.any; }
    const sockaddr* Raw() const { return &address_.any; }
    socklen_t Size() const { return IsIpv4() ? sizeof address_.v4 : sizeof address_.v6; }

    friend std::ostream& operator<<(std::ostream& out, const PeerAddress& peer);

private:
    bool IsIpv4() const { return address_.v4.sin_family == AF_INET; }

    USockStorage address_{};
};

/// The peer's call number within a token.
constexpr std::uint16_t CallNumberOf(ConnectionToken token) {
    return token & 0xFFFF;
}
