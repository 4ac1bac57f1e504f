/*
 * Converts the media header to and from its 17 big-endian bytes. `Read` and `Write` must keep the
 * same field order and the same packing of the word that combines count and length.
 */
#include "ivp/media_frame.h"

#include "foundation/bytes.h"
#include "ivp/full_frame.h"

namespace {

// One word holds the redundancy count above the length.
constexpr int kLengthBits = 12;
constexpr unsigned kLengthMask = (1U << kLengthBits) - 1;

}  // namespace

std::optional<MediaHeader> MediaHeader::Read(std::span<const std::uint8_t> bytes) {
    ByteReader in{bytes};
    MediaHeader header;
    header.callNumber = in.U16Be();
    header.sequence = in.U8();
    const auto countAndLength = in.U16Be();
    header.redundancyCount = countAndLength >> kLengthBits;
    // A word of 0x3012 means 3 redundancy sections and a length of 0x012, or 18, to which 5 is
    // added for a `frameLength` of 23.
    header.frameLength = (countAndLength & kLengthMask) + kUncountedBytes;
    header.frameCounter = in.U16Be();
    header.networkQuality = in.U8();
    header.userType = in.U8();
    header.flags = in.U16Be();
    header.userId = in.U32Be();
    header.energy = in.U16Be();
    if (!in.Ok() || (header.callNumber & kFullFrameBit) != 0) return std::nullopt;
    return header;
}

// Reverses `Read`. A `redundancyCount` above 15 would not fit its four bits, and the mask on the
// call number keeps the frame from looking like a full one.
void MediaHeader::Write(std::span<std::uint8_t> bytes) const {
    ByteWriter{bytes}
        .U16Be(callNumber & kCallNumberMask)
        .U8(sequence)
        .U16Be(redundancyCount << kLengthBits | ((frameLength - kUncountedBytes) & kLengthMask))
        .U16Be(frameCounter)
        .U8(networkQuality)
        .U8(userType)
        .U16Be(flags)
        .U32Be(userId)
        .U16Be(energy);
}
