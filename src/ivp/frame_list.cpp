/*
 * Links frames through their own `prev` and `next`, so a frame can be in one list at a time. The
 * list owns one hold on each frame, taken in `LinkBefore` and handed back by `remove_frame`.
 * Lookups and edits alike move one shared cursor, whose index makes access near the last position
 * cheap.
 */
#include "ivp/frame_list.h"

#include <utility>

ivp_frame_list_::ivp_frame_list_(ivp_frame_list_&& other) noexcept {
    *this = std::move(other);
}

ivp_frame_list_& ivp_frame_list_::operator=(ivp_frame_list_&& other) noexcept {
    if (this == &other) return *this;
    clear();
    count_ = std::exchange(other.count_, 0);
    first_ = std::exchange(other.first_, nullptr);
    last_ = std::exchange(other.last_, nullptr);
    cursor_ = std::exchange(other.cursor_, nullptr);
    cursorIndex_ = std::exchange(other.cursorIndex_, kNoIndex);
    return *this;
}

void ivp_frame_list_::append_frame(FramePtr frame) {
    LinkBefore(nullptr, count_, std::move(frame));
}

// Index 0 also works on an empty list, but the end is refused: with 3 frames, 3 gives `kNoIndex`,
// and the caller still owns the frame.
std::uint32_t ivp_frame_list_::insert_frame_at(std::uint32_t index, FramePtr&& frame) {
    if (index != 0 && index >= count_) return kNoIndex;
    LinkBefore(get_frame_at(index), index, std::move(frame));
    return index;
}

ivp_frame_* ivp_frame_list_::get_first_frame() {
    return MoveCursor(first_, 0);
}

ivp_frame_* ivp_frame_list_::get_last_frame() {
    // On an empty list the index wraps round, but `MoveCursor` drops it along with the null frame.
    return MoveCursor(last_, count_ - 1);
}

// Stepping past the end returns null and clears the cursor, so the call after that starts over at
// the first frame.
ivp_frame_* ivp_frame_list_::get_next_frame() {
    return cursor_ ? MoveCursor(cursor_->next, cursorIndex_ + 1) : get_first_frame();
}

ivp_frame_* ivp_frame_list_::get_previous_frame() {
    return cursor_ ? MoveCursor(cursor_->prev, cursorIndex_ - 1) : get_last_frame();
}

ivp_frame_* ivp_frame_list_::get_frame_at(std::uint32_t index) {
    if (index >= count_) return nullptr;
    const auto distance = [index](std::uint32_t from) { return from > index ? from - index : index - from; };
    // Starts from the nearest of first, cursor and last. With 10 frames and the cursor at 2, index
    // 8 is reached from the last frame in one step.
    if (!cursor_ || distance(0) < distance(cursorIndex_)) get_first_frame();
    if (distance(count_ - 1) < distance(cursorIndex_)) get_last_frame();
    while (cursorIndex_ < index) get_next_frame();
    while (cursorIndex_ > index) get_previous_frame();
    return cursor_;
}

FramePtr ivp_frame_list_::remove_frame(ivp_frame_& frame) {
    // Stepping back first lets `get_next_frame` go on with the frame after the removed one. It
    // must precede the unlinking, as `IndexOf` needs the old links and count.
    MoveCursor(frame.prev, IndexOf(frame) - 1);
    (frame.prev ? frame.prev->next : first_) = frame.next;
    (frame.next ? frame.next->prev : last_) = frame.prev;
    frame.prev = frame.next = nullptr;
    --count_;
    return FramePtr{&frame};
}

FramePtr ivp_frame_list_::remove_frame_at(std::uint32_t index) {
    auto* frame = get_frame_at(index);
    return frame ? remove_frame(*frame) : nullptr;
}

void ivp_frame_list_::clear() {
    while (first_) remove_frame(*first_);
}

ivp_frame_* ivp_frame_list_::MoveCursor(ivp_frame_* frame, std::uint32_t index) {
    cursorIndex_ = frame ? index : kNoIndex;
    return cursor_ = frame;
}

void ivp_frame_list_::LinkBefore(ivp_frame_* successor, std::uint32_t index, FramePtr frame) {
    auto* node = frame.release();
    node->next = successor;
    node->prev = successor ? successor->prev : last_;
    (node->prev ? node->prev->next : first_) = node;
    (successor ? successor->prev : last_) = node;
    ++count_;
    MoveCursor(node, index);
}

std::uint32_t ivp_frame_list_::IndexOf(const ivp_frame_& frame) const {
    if (&frame == cursor_) return cursorIndex_;
    if (&frame == last_) return count_ - 1;
    std::uint32_t index = 0;
    for (const auto* before = frame.prev; before; before = before->prev) ++index;
    return index;
}
