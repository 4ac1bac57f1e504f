/// Carries captured samples to the playback callback, which sets the pace for both directions, and keeps their delay
/// short: a backlog left by a stall, or by a microphone whose clock runs fast, is dropped.
///
/// One thread pushes and one pops. Neither locks or allocates.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

class CaptureQueue {
public:
    explicit CaptureQueue(int sampleRate);

    /// Holds a second; what does not fit is lost.
    void Push(std::span<const std::int16_t> samples);

    /// Fills `out`, with silence in front when too little has been captured.
    void Pop(std::span<std::int16_t> out);

private:
    std::vector<std::int16_t> ring_;
    std::atomic<std::size_t> pushed_ = 0;
    std::atomic<std::size_t> popped_ = 0;

    // The popping thread's. Callbacks come in bursts, so only what was never needed for a while counts as backlog.
    std::size_t samplesPerMs_;
    std::size_t watched_ = 0;
    std::size_t leastLeft_ = SIZE_MAX;
};
