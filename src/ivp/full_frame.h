#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "ivp/frame.h"

/// In a datagram's first word: a full frame, not a media frame. The other bits are the sender's call number.
inline constexpr std::uint16_t kFullFrameBit = 0x8000;
inline constexpr std::uint16_t kCallNumberMask = 0x7FFF;

/// The two call numbers, which stay readable when a full frame is enciphered.
inline constexpr std::uint32_t kFullFrameClearBytes = 4;

/// What a full frame is: its type in the high byte, its subclass in the low one. A peer may send any value.
enum class FrameKind : std::uint16_t {
    Ringing = 0x0403,
    Answer = 0x0404,
    New = 0x0601,
    Ping = 0x0602,
    Pong = 0x0603,
    Ack = 0x0604,
    Hangup = 0x0605,
    Reject = 0x0606,
    Accept = 0x0607,
    AuthRequest = 0x0608,
    AuthReply = 0x0609,
    LagRequest = 0x060B,
    LagReply = 0x060C,
    Data = 0x0701,
};

inline constexpr std::uint8_t kProtocolFrameType = 6;
inline constexpr std::uint8_t kDataFrameType = 7;

constexpr std::uint8_t TypeOf(FrameKind kind) {
    return static_cast<std::uint16_t>(kind) >> 8;
}

constexpr std::uint8_t SubclassOf(FrameKind kind) {
    return static_cast<std::uint16_t>(kind) & 0xFF;
}

/// The kind of a frame that this side built, enciphered or not.
constexpr FrameKind KindOfSent(const FrameInfo& frame) {
    return static_cast<FrameKind>(frame.type << 8 | frame.subclass);
}

/// The 14 bytes in front of a full frame's information elements or data.
struct FullFrameHeader {
    std::uint16_t source = 0;       ///< The sender's call number.
    std::uint16_t destination = 0;  ///< The receiver's; 0 until the sender has learnt it.
    bool retransmitted = false;
    std::uint32_t timestamp = 0;  ///< Wall clock in ms; a reply repeats that of the frame it answers.
    std::uint8_t oseq = 0;
    std::uint8_t iseq = 0;
    FrameKind kind{};

    /// Nothing when the bytes are too few or begin a media frame. Of an enciphered frame only the call numbers and
    /// `retransmitted` mean anything.
    static std::optional<FullFrameHeader> Read(std::span<const std::uint8_t> bytes);

    /// A frame that holds this header alone and is not retransmitted.
    FramePtr ToFrame() const;

    bool operator==(const FullFrameHeader&) const = default;
};

/// Whether bytes 4 and 5 repeat bytes 0 and 1, as they do in a clear full frame. This tells an enciphered frame from
/// a clear one, and the right key from a wrong one.
bool HasSourceCopy(std::span<const std::uint8_t> fullFrame);

/// Sets the R bit, which is among the clear bytes.
void MarkRetransmitted(ivp_frame_& fullFrame);
