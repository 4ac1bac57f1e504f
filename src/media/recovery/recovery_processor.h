/// Rebuilds the lost frames of one call from the redundancy sections of those that arrived. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ivp/frame.h"
#include "media/recovery/redundancy_format.h"

struct RecoveryStatistics {
    std::uint64_t packetsDisorderedRecovery = 0;
    std::uint64_t packetsTooLate = 0;  ///< Older than the window.
    std::uint64_t packetsMissing = 0;  ///< Whether they were rebuilt or not.
    std::uint64_t packetsRecovered = 0;
};

struct RecoveryProcessor {
    struct Slot {
        FramePtr frame;         ///< The window's own copy, which no other thread sees; null for a missing frame.
        RedundantFrame parsed;  ///< Of `frame`.
        FramePtr available;     ///< Waits for `ivpmedia_rcvr_retrieve_next_packet`.
    };

    std::vector<Slot> window;  ///< A ring.
    std::size_t newestIndex = 0;
    std::uint8_t newestSequence = 0;
    bool started = false;
    int tooLateRun = 0;        ///< The latest frames in a row that were older than the window.
    int oldestAvailable = -1;  ///< No slot of a greater age holds an available frame.
    RecoveryStatistics statistics;
};

/// Null unless the window has at least 3 frames.
std::unique_ptr<RecoveryProcessor> ivpmedia_rcvr_recovery_processor_create(unsigned windowSize);

/// Returns 1 more than the number of frames rebuilt; 0 for a frame older than the window; -1 for a malformed one.
/// Frames that were available and not retrieved are dropped. After a long outage the window starts afresh.
int ivpmedia_rcvr_process_new_packet(RecoveryProcessor& processor, FramePtr frame);

/// The next frame that the last packet made available, oldest first; null when none is left. A duplicate is not.
FramePtr ivpmedia_rcvr_retrieve_next_packet(RecoveryProcessor& processor);

RecoveryStatistics ivpmedia_rcvr_retrieve_stats(RecoveryProcessor& processor, bool reset);
