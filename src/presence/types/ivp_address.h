#pragma once

#include <cassert>
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>

/// The address of a participant, server, router or QVM in data messages: four 16-bit parts a:b:c:d, a plain value.
///
/// a:b names the QVM and a:b:c the router, so a participant's address begins with that of its server.
struct IVPAddress {
    /// Part a is the most significant. Big-endian on the wire.
    std::uint64_t value = 0;

    static const IVPAddress QVMMask;
    static const IVPAddress RouterMask;
    static const IVPAddress BroadcastAddress;
    static const IVPAddress AnyQVMAddress;
    static const IVPAddress AnyRouterAddress;
    static const IVPAddress AnyPresenceAddress;
    static const IVPAddress LoopbackAddress;  ///< The local end; also stands for an address not yet known.
    static const IVPAddress BroadcastQVMAddress;
    static const IVPAddress BroadcastRoutersAddress;

    constexpr IVPAddress() = default;
    constexpr explicit IVPAddress(std::uint64_t number) : value(number) {}
    constexpr IVPAddress(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d)
        : value(std::uint64_t{a} << 48 | std::uint64_t{b} << 32 | std::uint64_t{c} << 16 | d) {}

    /// Up to eight bytes, most significant first; those that are missing at the end are zero.
    explicit IVPAddress(std::span<const std::uint8_t> bytes);

    /// "a:b:c:d" in hexadecimal. Any other number of parts gives 0:0:0:0.
    explicit IVPAddress(std::string_view text);

    /// Part 0 is a, part 3 is d.
    constexpr std::uint16_t operator[](unsigned idx) const {
        assert(idx <= 3);
        return static_cast<std::uint16_t>(value >> (48 - 16 * idx));
    }

    /// Whether the address belongs to another QVM than the one whose a:b is `id`.
    constexpr bool IsRemote(std::uint32_t id) const { return value >> 32 != id; }

    friend constexpr IVPAddress operator&(IVPAddress address, IVPAddress mask) {
        return IVPAddress{address.value & mask.value};
    }

    friend constexpr auto operator<=>(const IVPAddress&, const IVPAddress&) = default;
};

inline constexpr IVPAddress IVPAddress::QVMMask{0xFFFF, 0xFFFF, 0, 0};
inline constexpr IVPAddress IVPAddress::RouterMask{0xFFFF, 0xFFFF, 0xFFFF, 0};
inline constexpr IVPAddress IVPAddress::BroadcastAddress{0xFFFF, 0, 0, 0};
inline constexpr IVPAddress IVPAddress::AnyQVMAddress{0x7FFF, 0xFFFF, 0, 0};
inline constexpr IVPAddress IVPAddress::AnyRouterAddress{0x7FFF, 0xFFFF, 0xFFFF, 0};
inline constexpr IVPAddress IVPAddress::AnyPresenceAddress{0x7FFF, 0xFFFF, 0xFF00, 0};
inline constexpr IVPAddress IVPAddress::LoopbackAddress{0, 0, 0, 1};
inline constexpr IVPAddress IVPAddress::BroadcastQVMAddress = QVMMask;
inline constexpr IVPAddress IVPAddress::BroadcastRoutersAddress = RouterMask;

/// Writes "a:b:c:d" in hexadecimal and leaves the stream in decimal.
std::ostream& operator<<(std::ostream& out, IVPAddress address);
