#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

#include "client/events/connection_statistics.h"

struct statistics_;

/// The statistics record of each call, by its local call number. Any thread.
class CallStatistics {
public:
    /// A copy; all zero for a call of which nothing has been counted.
    IClientConnectionStatistics GetStatistics(std::uint16_t token) const;

    void UpdateMediaStatistics(std::uint16_t token, const statistics_& counters);
    void AddIncomingDataPacket(std::uint16_t token, std::size_t bytes);
    void AddOutgoingDataPacket(std::uint16_t token, std::size_t bytes);
    void ResetDataStatistics(std::uint16_t token);
    void Erase(std::uint16_t token);

private:
    mutable std::mutex mutex_;
    std::map<std::uint16_t, IClientConnectionStatistics> records_;
};
