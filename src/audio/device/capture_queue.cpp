/*
 * Keeps a ring of one second of samples between two threads. Push and Pop share only two running
 * counts, whose difference is the fill; each thread writes just its own count.
 */
#include "audio/device/capture_queue.h"

#include <algorithm>

namespace {

constexpr std::size_t kWatchMs = 500;
/// A backlog of more than the first is cut to the second.
constexpr std::size_t kToleratedMs = 20;
constexpr std::size_t kReserveMs = 5;

}  // namespace

CaptureQueue::CaptureQueue(int sampleRate) : ring_(sampleRate), samplesPerMs_{ring_.size() / 1000} {}

// The new count is stored after the samples, so the other thread does not read slots still
// unwritten.
void CaptureQueue::Push(std::span<const std::int16_t> samples) {
    std::size_t position = pushed_;
    const std::size_t room = ring_.size() - (position - popped_);
    for (const std::int16_t sample : samples.first(std::min(samples.size(), room))) {
        ring_[position++ % ring_.size()] = sample;
    }
    pushed_ = position;
}

void CaptureQueue::Pop(std::span<std::int16_t> out) {
    std::size_t position = popped_;
    const std::size_t available = pushed_ - position;
    const auto captured = out.last(std::min(out.size(), available));
    std::fill_n(out.begin(), out.size() - captured.size(), 0);
    for (std::int16_t& sample : captured) sample = ring_[position++ % ring_.size()];

    leastLeft_ = std::min(leastLeft_, available - captured.size());
    watched_ += out.size();
    if (watched_ >= kWatchMs * samplesPerMs_) {
        // At 48000 Hz, a least remainder of 1440 samples (30 ms) skips 1200 and leaves 240 of them
        // (5 ms).
        if (leastLeft_ > kToleratedMs * samplesPerMs_) position += leastLeft_ - kReserveMs * samplesPerMs_;
        watched_ = 0;
        leastLeft_ = SIZE_MAX;
    }
    popped_ = position;
}
