/*
 * Converts the fixed header of a full frame between wire bytes and `FullFrameHeader`, with numbers
 * in big-endian order. The sender's first word is written twice, and `HasSourceCopy` later
 * compares the two.
 */
#include "ivp/full_frame.h"

#include "foundation/bytes.h"

namespace {

/// In the word of the destination call number.
constexpr std::uint16_t kRetransmittedBit = 0x8000;
constexpr std::size_t kDestinationOffset = 2;

}  // namespace

std::optional<FullFrameHeader> FullFrameHeader::Read(std::span<const std::uint8_t> bytes) {
    ByteReader in{bytes};
    const auto sourceWord = in.U16Be();
    const auto destinationWord = in.U16Be();
    // The repeated source word is not compared here, so that enciphered frames can be read too.
    in.Skip(sizeof sourceWord);

    FullFrameHeader header;
    header.source = sourceWord & kCallNumberMask;
    header.destination = destinationWord & kCallNumberMask;
    header.retransmitted = (destinationWord & kRetransmittedBit) != 0;
    header.timestamp = in.U32Be();
    header.oseq = in.U8();
    header.iseq = in.U8();
    header.kind = static_cast<FrameKind>(in.U16Be());
    // One test at the end covers all the reads above.
    if (!in.Ok() || (sourceWord & kFullFrameBit) == 0) return std::nullopt;
    return header;
}

FramePtr FullFrameHeader::ToFrame() const {
    auto frame = new_ivp_frame();
    ByteWriter{frame->data}
        .U16Be(kFullFrameBit | source)
        .U16Be((retransmitted ? kRetransmittedBit : 0) | destination)
        .U16Be(kFullFrameBit | source)
        .U32Be(timestamp)
        .U8(oseq)
        .U8(iseq)
        .U16Be(static_cast<std::uint16_t>(kind));
    // Elements appended later start at `datagram_length`, directly behind the header.
    frame->header_length = frame->datagram_length = kFullFrameHeaderSize;
    frame->type = TypeOf(kind);
    frame->subclass = SubclassOf(kind);
    frame->timestamp = timestamp;
    frame->oseq = oseq;
    frame->iseq = iseq;
    return frame;
}

bool HasSourceCopy(std::span<const std::uint8_t> fullFrame) {
    ByteReader in{fullFrame};
    const auto source = in.U16Be();
    in.Skip(sizeof source);
    // Fewer than six bytes give false, even if the failed reads happen to compare equal.
    return in.U16Be() == source && in.Ok();
}

void MarkRetransmitted(ivp_frame_& fullFrame) {
    // The word is big-endian, so its top bit is 0x80 of byte 2. Setting it twice changes nothing.
    fullFrame.data[kDestinationOffset] |= kRetransmittedBit >> 8;
}
