/*
 * Resolves, compares and prints peer addresses, and folds one into a connection token. The address
 * family stored in the union decides which member the other methods read. Ports are kept in
 * network order inside and turned into host order by `Port()`.
 */
#include "ivp/transport/peer_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <ostream>

#include "foundation/bytes.h"

std::optional<PeerAddress> PeerAddress::Resolve(const std::string& host, std::uint16_t port) {
    PeerAddress peer;
    // Where IPv6 is the only way out, the resolver also knows the way to a dotted address.
    if (FCSock::getInterfacesNb(AF_INET) == 0 && FCSock::getInterfacesNb(AF_INET6) != 0) {
        if (!FCSock::getAddressInfoString(host, &peer.address_)) return std::nullopt;
        (peer.IsIpv4() ? peer.address_.v4.sin_port : peer.address_.v6.sin6_port) = htons(port);
        return peer;
    }
    // A dotted address is tried first, which spares it the name lookup. A lookup result that does
    // not parse counts as a failure.
    auto address = ParseIpv4(host);
    if (!address) address = ParseIpv4(FCSock::GetIPByName(host));
    if (!address) return std::nullopt;
    peer.address_.v4 = MakeIpv4Endpoint(*address, port);
    return peer;
}

ConnectionToken PeerAddress::TokenFor(std::uint16_t callNumber) const {
    const auto bytes = IsIpv4()
                           ? ByteSpan{reinterpret_cast<const std::uint8_t*>(&address_.v4.sin_addr), sizeof(in_addr)}
                           : ByteSpan{address_.v6.sin6_addr.s6_addr}.last(sizeof(in_addr));
    return ConnectionToken{ByteReader{bytes}.U32Le()} << 32 | ConnectionToken{Port()} << 16 | callNumber;
}

std::uint16_t PeerAddress::Port() const {
    return ntohs(IsIpv4() ? address_.v4.sin_port : address_.v6.sin6_port);
}

bool PeerAddress::operator==(const PeerAddress& other) const {
    // The family comes first, so an IPv4-mapped IPv6 address differs from the plain one.
    if (IsIpv4() != other.IsIpv4() || Port() != other.Port()) return false;
    if (IsIpv4()) return address_.v4.sin_addr.s_addr == other.address_.v4.sin_addr.s_addr;
    return std::equal(std::begin(address_.v6.sin6_addr.s6_addr), std::end(address_.v6.sin6_addr.s6_addr),
                      std::begin(other.address_.v6.sin6_addr.s6_addr));
}

// Prints the address without the port.
std::ostream& operator<<(std::ostream& out, const PeerAddress& peer) {
    if (peer.IsIpv4()) return out << Ipv4ToString(peer.address_.v4.sin_addr.s_addr);
    std::array<char, INET6_ADDRSTRLEN> text{};
    inet_ntop(AF_INET6, &peer.address_.v6.sin6_addr, text.data(), text.size());
    return out << text.data();
}
