#pragma once

#include <cstdint>

/// How one call is doing. The media counters are those of the last refresh; the data counters count from it.
struct IClientConnectionStatistics {
    std::uint64_t statsTimeIntervalInMs = 0;
    std::uint64_t packetsIncoming = 0;
    std::uint64_t packetsOutgoing = 0;
    std::uint64_t packetsDisorderedRecovery = 0;
    std::uint64_t packetsDisorderedJitter = 0;
    std::uint64_t packetsTooLate = 0;
    std::uint64_t packetsMissing = 0;
    std::uint64_t packetsRecovered = 0;
    std::uint64_t packetsDropped = 0;
    std::uint64_t packetsDroppedTooLate = 0;  ///< A part of packetsDropped.
    std::uint64_t avgJitter = 0;
    std::uint64_t maxJitter = 0;
    std::uint64_t timeAvgBufferContent = 0;
    std::uint64_t timeMaxBufferContent = 0;
    std::uint64_t inactiveCount = 0;

    std::uint64_t dataPacketsReceived = 0;
    std::uint64_t dataPacketsSent = 0;
    std::uint64_t dataBytesReceived = 0;
    std::uint64_t dataBytesSent = 0;

    bool operator==(const IClientConnectionStatistics&) const = default;
};
