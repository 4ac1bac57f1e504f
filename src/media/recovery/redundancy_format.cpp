/*
 * Reads and writes the datagram that carries media together with redundancy for other frames. A
 * prefix gives the section count and media size; the media follows, then sections that each hold
 * the XOR of two operands. Both operand sizes travel with a section, so whoever knows one operand
 * can XOR again and cut the other to its true length.
 */
#include "media/recovery/redundancy_format.h"

#include <algorithm>
#include <cstring>

#include "foundation/bytes.h"

namespace {

// Three sections and 160 media bytes pack into 3 << 12 | 160 = 0x30A0.
constexpr unsigned kSizeBits = 12;
constexpr unsigned kSizeMask = (1U << kSizeBits) - 1;

}  // namespace

std::optional<RedundantFrame> RedundantFrame::Parse(std::span<const std::uint8_t> datagram) {
    ByteReader in{datagram};
    RedundantFrame frame;
    frame.callNumber = in.U16Be();
    frame.sequence = in.U8();
    const unsigned countAndSize = in.U16Be();
    frame.media = in.Bytes(countAndSize & kSizeMask);
    if (!in.Ok()) return std::nullopt;

    const std::size_t count = countAndSize >> kSizeBits;
    for (auto& section : std::span{frame.sections}.first(count)) {
        const unsigned high = in.U8();
        // Operands of 160 and 150 bytes give the three bytes 0A 00 96, and the data is as long as
        // the longer one.
        const unsigned sizes = high << 16 | in.U16Be();
        section.nearSize = sizes >> kSizeBits;
        section.farSize = sizes & kSizeMask;
        section.data = in.Bytes(std::max(section.nearSize, section.farSize));
    }
    // One truncated section leaves the count unset for all of them, yet the media is still
    // returned.
    if (in.Ok()) frame.sectionCount = count;
    return frame;
}

// The count must stay below 16 and the media size below 4096, or their bits run into each other.
void WriteRedundantFramePrefix(std::span<std::uint8_t> datagram, std::uint16_t callNumber, std::uint8_t sequence,
                               std::size_t sectionCount, std::size_t mediaSize) {
    ByteWriter out{datagram};
    out.U16Be(callNumber);
    out.U8(sequence);
    out.U16Be(static_cast<std::uint16_t>(sectionCount << kSizeBits | mediaSize));
}

std::size_t WriteRedundancySection(std::span<const std::uint8_t> nearOperand, std::span<const std::uint8_t> farOperand,
                                   std::span<std::uint8_t> out) {
    const bool nearIsLonger = nearOperand.size() > farOperand.size();
    const auto longer = nearIsLonger ? nearOperand : farOperand;
    // Nothing has been written yet when this returns 0.
    if (kRedundancySectionHeaderSize + longer.size() > out.size()) return 0;

    const std::size_t sizes = nearOperand.size() << kSizeBits | farOperand.size();
    ByteWriter header{out};
    header.U8(static_cast<std::uint8_t>(sizes >> 16));
    header.U16Be(static_cast<std::uint16_t>(sizes));
    XorPadded(longer, nearIsLonger ? farOperand : nearOperand,
              out.subspan(kRedundancySectionHeaderSize, longer.size()));
    return kRedundancySectionHeaderSize + longer.size();
}

// Treats b as padded with zeros, so a must be at least as long as out. With 20 common bytes, two
// words cover 16 and the byte loop the last 4; beyond them a is copied unchanged.
void XorPadded(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::span<std::uint8_t> out) {
    const std::size_t common = std::min(b.size(), out.size());
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= common; i += sizeof(std::uint64_t)) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, &a[i], sizeof x);
        std::memcpy(&y, &b[i], sizeof y);
        x ^= y;
        std::memcpy(&out[i], &x, sizeof x);
    }
    for (; i < common; ++i) out[i] = a[i] ^ b[i];
    std::ranges::copy(a.subspan(common, out.size() - common), out.subspan(common).begin());
}
