/*
 * Keeps one statistics record per call token behind a mutex. Media counters arrive as complete
 * snapshots that overwrite their fields, whereas data packets are added up one at a time in other
 * fields of the same record. Updates create a missing record, reading does not, and Erase() drops
 * the record when the call's task is cleared.
 */
#include "bridge/calls/call_statistics.h"

#include "bridge/bridge_log.h"
#include "media/media_statistics.h"

namespace {

// Writes a short line at level 32 and the full set at level 256, so that regular updates can be
// followed without all the detail.
void LogCounters(const statistics_& c) {
    BRIDGE_LOG(32, "UpdateStatistics()statsTimeIntervalInMs=" << c.statsTimeIntervalInMs
                                                              << " , tpacketsIncoming=" << c.packetsIncoming
                                                              << " , tpacketsOutgoing=" << c.packetsOutgoing);
    BRIDGE_LOG(256, "UpdateStatistics()\n\t\tstatsTimeIntervalInMs="
                        << c.statsTimeIntervalInMs << "\n\t\tpacketsIncoming=" << c.packetsIncoming
                        << "\n\t\tpacketsOutgoing=" << c.packetsOutgoing << "\n\t\tpacketsDisorderedRecovery="
                        << c.packetsDisorderedRecovery << "\n\t\tpacketsDisorderedJitter=" << c.packetsDisorderedJitter
                        << "\n\t\tpacketsTooLate=" << c.packetsTooLate << "\n\t\tpacketsMissing=" << c.packetsMissing
                        << "\n\t\tpacketsRecovered=" << c.packetsRecovered
                        << "\n\t\tpacketsDropped=" << c.packetsDropped << " (" << c.packetsDroppedExceeded
                        << " exceeded, " << c.packetsDroppedReduction << " reduction, " << c.packetsDroppedTooLate
                        << " too late)\n\t\tavgJitter=" << c.avgJitter << "\n\t\tmaxJitter=" << c.maxJitter
                        << "\n\t\ttimeAvgBufferContent=" << c.timeAvgBufferContent << "\n\t\ttimeMaxBufferContent="
                        << c.timeMaxBufferContent << "\n\t\tinactiveCount=" << c.inactiveCount);
}

}  // namespace

IClientConnectionStatistics CallStatistics::GetStatistics(std::uint16_t token) const {
    const std::lock_guard lock{mutex_};
    // Looks up with find() because indexing would insert a record, which a const map does not
    // allow.
    const auto record = records_.find(token);
    return record == records_.end() ? IClientConnectionStatistics{} : record->second;
}

void CallStatistics::UpdateMediaStatistics(std::uint16_t token, const statistics_& counters) {
    // Reads only the caller's counters, so it runs before the lock and does not hold up other
    // users of the records.
    LogCounters(counters);

    const std::lock_guard lock{mutex_};
    // Creates a zeroed record for an unknown token, so an update that comes after Erase() starts a
    // new one.
    auto& record = records_[token];
    // Assigned, not added: snapshots of 100 and then 250 incoming packets leave 250.
    record.statsTimeIntervalInMs = counters.statsTimeIntervalInMs;
    record.packetsIncoming = counters.packetsIncoming;
    record.packetsOutgoing = counters.packetsOutgoing;
    record.packetsDisorderedRecovery = counters.packetsDisorderedRecovery;
    record.packetsDisorderedJitter = counters.packetsDisorderedJitter;
    record.packetsTooLate = counters.packetsTooLate;
    record.packetsMissing = counters.packetsMissing;
    record.packetsRecovered = counters.packetsRecovered;
    record.packetsDropped = counters.packetsDropped;
    // Of the three reasons for dropping, only this one is kept in the record; the other two appear
    // in the log alone.
    record.packetsDroppedTooLate = counters.packetsDroppedTooLate;
    record.avgJitter = counters.avgJitter;
    record.maxJitter = counters.maxJitter;
    record.timeAvgBufferContent = counters.timeAvgBufferContent;
    record.timeMaxBufferContent = counters.timeMaxBufferContent;
    record.inactiveCount = counters.inactiveCount;
}

void CallStatistics::AddIncomingDataPacket(std::uint16_t token, std::size_t bytes) {
    const std::lock_guard lock{mutex_};
    // Both totals change under one lock, so a reader never sees a packet without its bytes.
    // Packets of 100 and 40 bytes add 2 and 140.
    ++records_[token].dataPacketsReceived;
    records_[token].dataBytesReceived += bytes;
}

void CallStatistics::AddOutgoingDataPacket(std::uint16_t token, std::size_t bytes) {
    const std::lock_guard lock{mutex_};
    ++records_[token].dataPacketsSent;
    records_[token].dataBytesSent += bytes;
}

// Clears the four data totals and leaves the media counters of the same record alone.
void CallStatistics::ResetDataStatistics(std::uint16_t token) {
    const std::lock_guard lock{mutex_};
    auto& record = records_[token];
    record.dataPacketsReceived = record.dataPacketsSent = record.dataBytesReceived = record.dataBytesSent = 0;
}

// A token without a record is ignored, so a task can be cleared even if nothing was ever counted
// for it.
void CallStatistics::Erase(std::uint16_t token) {
    const std::lock_guard lock{mutex_};
    records_.erase(token);
}
