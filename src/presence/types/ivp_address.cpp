/*
 * Builds addresses from wire bytes or text, and prints them in the form that the text constructor
 * reads.
 */
#include "presence/types/ivp_address.h"

#include <ostream>

#include "foundation/strings.h"

IVPAddress::IVPAddress(std::span<const std::uint8_t> bytes) {
    // Shifts eight times whatever the length, so a short span fills the high end: the single byte
    // 0x12 gives 1200:0:0:0. Bytes after the eighth are ignored.
    for (std::size_t i = 0; i < sizeof value; ++i) value = value << 8 | (i < bytes.size() ? bytes[i] : 0U);
}

IVPAddress::IVPAddress(std::string_view text) {
    const auto parts = TokeniseStrKeepEmpty(text, ":");
    if (parts.size() != 4) return;
    // The cast keeps 16 bits, so an oversized part can't spill into its neighbours.
    for (const auto& part : parts) value = value << 16 | static_cast<std::uint16_t>(AsInteger(part, 16));
}

std::ostream& operator<<(std::ostream& out, IVPAddress address) {
    return out << std::hex << address[0] << ':' << address[1] << ':' << address[2] << ':' << address[3] << std::dec;
}
