#pragma once

#include <cstdint>

/// The counters of one media processor since its creation or their last reset.
struct statistics_ {
    std::uint64_t statsTimeIntervalInMs = 0;
    std::uint64_t packetsIncoming = 0;
    std::uint64_t packetsOutgoing = 0;

    // Loss recovery.
    std::uint64_t packetsDisorderedRecovery = 0;
    std::uint64_t packetsTooLate = 0;
    std::uint64_t packetsMissing = 0;
    std::uint64_t packetsRecovered = 0;

    // The jitter buffers of all tracks.
    std::uint64_t packetsDropped = 0;
    std::uint64_t packetsDroppedExceeded = 0;   ///< A part of `packetsDropped`: the buffer was too full.
    std::uint64_t packetsDroppedTooLate = 0;    ///< A part of `packetsDropped`.
    std::uint64_t packetsDroppedReduction = 0;  ///< Dropped or shortened to shrink the buffer.
    std::uint64_t packetsDisorderedJitter = 0;
    std::uint64_t avgJitter = 0;             ///< Of the last track, in microseconds.
    std::uint64_t maxJitter = 0;             ///< In ms.
    std::uint64_t timeAvgBufferContent = 0;  ///< Of the last track, in ms.
    std::uint64_t timeMaxBufferContent = 0;  ///< Of the last track, in ms.

    std::uint64_t inactiveCount = 0;  ///< The client's to fill.
};
