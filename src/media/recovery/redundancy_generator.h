/// Adds layers of redundancy to the frames of one call. One thread at a time; only creation allocates.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ivp/frame.h"

struct RedundancyGenerator {
    std::size_t layers = 0;
    std::uint8_t sequence = 0;
    /// The media sections of the last 2 x `layers` + 1 frames, newest first; empty until that many were sent. They
    /// are copies, because a frame is enciphered after it leaves here.
    std::vector<std::vector<std::uint8_t>> history;
};

/// Null unless `layers` is from 1 to 15.
std::unique_ptr<RedundancyGenerator> ivpmedia_rcvr_redundancy_generator_create(unsigned layers);

/// Numbers the frame and appends as many sections as the history allows and the datagram holds.
/// Returns their number, or -1 when `frame` is no media frame.
int ivpmedia_rcvr_build_redundancy_packet(RedundancyGenerator& generator, ivp_frame_& frame);

/// Numbers and remembers the frame, but appends nothing. Returns 1, or -1 when `frame` is no media frame.
int ivpmedia_rcvr_insert_redundancy_packet(RedundancyGenerator& generator, ivp_frame_& frame);
