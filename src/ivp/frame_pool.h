#pragma once

// The pools behind `new_ivp_frame`: one for the process, and a small one for each thread, which trades frames with it
// in batches. Also frames that live outside the pools. Any thread.

#include <cstddef>
#include <span>

#include "ivp/frame.h"
#include "ivp/frame_list.h"

/// Fills the main pool, so that the first calls do not have to. Calling it again does nothing.
void ivp_frame_manager_create();

struct FramePoolCounts {
    std::size_t held;  ///< Pool frames that someone holds, in the whole process.
    std::size_t inMainPool;
    std::size_t inThreadPool;  ///< Of the calling thread.
};

FramePoolCounts CountFrames();

/// A zeroed frame outside any pool, freed when its last holder lets go.
FramePtr alloc_ivp_frame();

/// Zeroes a frame's buffer and everything known about it.
void init_ivp_frame(ivp_frame_& frame);

/// `count` frames as from `alloc_ivp_frame`.
ivp_frame_list_ new_ivp_frame_pool(std::size_t count);

/// As many zeroed frames as fit in `block`, which must outlive them.
ivp_frame_list_ new_ivp_frame_pool_using_mem_pool(std::span<std::byte> block);
