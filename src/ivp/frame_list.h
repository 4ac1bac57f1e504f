#pragma once

#include <cstdint>

#include "ivp/frame.h"

/// A list of frames, linked through the frames themselves, so that no operation allocates.
///
/// The list holds its frames; a frame is in at most one list. A cursor remembers the frame last reached, which makes
/// stepping and nearby indexes cheap. One thread at a time.
class ivp_frame_list_ {
public:
    static constexpr std::uint32_t kNoIndex = 0x7FFFFFFF;

    ivp_frame_list_() = default;
    ivp_frame_list_(ivp_frame_list_&& other) noexcept;
    ivp_frame_list_& operator=(ivp_frame_list_&& other) noexcept;
    ~ivp_frame_list_() { clear(); }

    std::uint32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    /// The ends, or null, without moving the cursor. Walk on from them by a frame's `next` and `prev`.
    ivp_frame_* first() const { return first_; }
    ivp_frame_* last() const { return last_; }

    /// Links the frame at the end and moves the cursor to it.
    void append_frame(FramePtr frame);

    /// Links the frame before the one at `index` (0 also on an empty list), moves the cursor to it and returns the
    /// index. Any other index gives `kNoIndex` and leaves the frame with the caller.
    std::uint32_t insert_frame_at(std::uint32_t index, FramePtr&& frame);

    // Each moves the cursor to the frame that it returns. Without a cursor a step lands on the near end; a step past
    // the far end gives null and clears the cursor. An index beyond the end gives null and changes nothing.
    ivp_frame_* get_first_frame();
    ivp_frame_* get_last_frame();
    ivp_frame_* get_next_frame();
    ivp_frame_* get_previous_frame();
    ivp_frame_* get_frame_at(std::uint32_t index);

    /// Unlinks a frame of this list. The cursor moves to its predecessor, so a forward walk may remove the frame it
    /// stands on and go on with `get_next_frame`.
    FramePtr remove_frame(ivp_frame_& frame);

    /// Null when there is no such index. Index 0 pops the front of a queue.
    FramePtr remove_frame_at(std::uint32_t index);

    /// Releases every frame.
    void clear();

private:
    ivp_frame_* MoveCursor(ivp_frame_* frame, std::uint32_t index);
    void LinkBefore(ivp_frame_* successor, std::uint32_t index, FramePtr frame);
    std::uint32_t IndexOf(const ivp_frame_& frame) const;

    std::uint32_t count_ = 0;
    ivp_frame_* first_ = nullptr;
    ivp_frame_* last_ = nullptr;
    ivp_frame_* cursor_ = nullptr;
    std::uint32_t cursorIndex_ = kNoIndex;
};
