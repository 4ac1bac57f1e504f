/// Removes the loudspeaker's sound, and steady noise, from the microphone's signal.
/// One thread at a time. Only creation allocates.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace webrtc {
class AudioProcessing;
}

class EchoCanceller {
public:
    /// Both operations take exactly this many samples: 10 ms.
    static constexpr std::size_t FrameSamples(int sampleRate) { return static_cast<std::size_t>(sampleRate) / 100; }

    explicit EchoCanceller(int sampleRate);
    ~EchoCanceller();

    /// Shows it a frame that is about to be played.
    void OnPlayback(std::span<const std::int16_t> frame);

    void CleanCapture(std::span<std::int16_t> frame);

private:
    float* ToFloat(std::span<const std::int16_t> frame);

    int sampleRate_;
    std::unique_ptr<webrtc::AudioProcessing> processor_;
    std::vector<float> samples_;
};
