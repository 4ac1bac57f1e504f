/// The redundancy sections behind the audio of a media frame. Pure functions; any bytes may be passed in.
///
/// A frame's media section is all that its length field counts: the rest of the header, and the audio. Section k
/// holds the XOR of the media sections of the frames k (the near operand) and 2k (the far operand) packets back, the
/// shorter one padded with zeros, behind their two 12-bit sizes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "ivp/frame.h"
#include "ivp/media_frame.h"

inline constexpr std::size_t kMediaSectionOffset = MediaHeader::kUncountedBytes;
inline constexpr std::size_t kMaxMediaSectionSize = MediaHeader::kMaxFrameLength - kMediaSectionOffset;
inline constexpr std::size_t kRedundancySectionHeaderSize = 3;

enum class RedundancyOperand { Near, Far };

struct RedundancySection {
    std::size_t nearSize = 0;
    std::size_t farSize = 0;
    std::span<const std::uint8_t> data;  ///< As long as the longer operand.

    std::size_t OperandSize(RedundancyOperand which) const {
        return which == RedundancyOperand::Near ? nearSize : farSize;
    }
};

/// A view into a datagram.
struct RedundantFrame {
    std::uint16_t callNumber = 0;
    std::uint8_t sequence = 0;
    std::span<const std::uint8_t> media;
    std::size_t sectionCount = 0;
    std::array<RedundancySection, MediaHeader::kMaxRedundancyCount> sections;  ///< Layer 1 first.

    /// Nothing when the media section does not fit the datagram. When the sections do not, the frame has none.
    static std::optional<RedundantFrame> Parse(std::span<const std::uint8_t> datagram);
};

/// Writes the bytes in front of the media section.
void WriteRedundantFramePrefix(std::span<std::uint8_t> datagram, std::uint16_t callNumber, std::uint8_t sequence,
                               std::size_t sectionCount, std::size_t mediaSize);

/// Writes one section to the front of `out`, and returns its size; 0 when it does not fit.
std::size_t WriteRedundancySection(std::span<const std::uint8_t> nearOperand, std::span<const std::uint8_t> farOperand,
                                   std::span<std::uint8_t> out);

/// Fills `out` with `a` XOR `b`. `a` is at least as long as `out`; `b` counts as padded with zeros.
void XorPadded(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::span<std::uint8_t> out);
