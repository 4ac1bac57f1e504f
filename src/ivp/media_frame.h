#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "ivp/frame.h"

/// The 17 bytes in front of the audio in a media frame. Behind the audio come the redundancy sections, if any.
struct MediaHeader {
    /// The length field counts the frame without its redundancy sections, less the bytes up to the field's own end.
    static constexpr std::uint32_t kUncountedBytes = 5;
    /// The longest frame, without redundancy sections, that the 12-bit length field can describe.
    static constexpr std::uint32_t kMaxFrameLength = 0xFFF + kUncountedBytes;
    static constexpr std::uint8_t kMaxRedundancyCount = 15;
    /// In `flags`: what follows the header is enciphered. Never set on a matrix call.
    static constexpr std::uint16_t kEncryptedFlag = 0x0080;

    std::uint16_t callNumber = 0;      ///< The sender's; 15 bits.
    std::uint8_t sequence = 0;         ///< Counts packets.
    std::uint8_t redundancyCount = 0;  ///< Sections behind the audio.
    /// Header and audio, without redundancy sections. As read, it is the peer's word: check it against the datagram.
    std::uint32_t frameLength = kMediaHeaderSize;
    std::uint16_t frameCounter = 0;  ///< Counts frame durations, sent or not.
    std::uint8_t networkQuality = 0;
    std::uint8_t userType = 0;
    std::uint16_t flags = 0;
    std::uint32_t userId = 0;
    std::uint16_t energy = 0;

    /// Nothing when there are fewer than 17 bytes or they begin a full frame.
    static std::optional<MediaHeader> Read(std::span<const std::uint8_t> bytes);

    /// Writes the first 17 bytes. `frameLength` must lie between `kUncountedBytes` and `kMaxFrameLength`.
    void Write(std::span<std::uint8_t> bytes) const;

    bool operator==(const MediaHeader&) const = default;
};
