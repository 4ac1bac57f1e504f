#include "audio/device/echo_canceller.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFullScale = 32768;
/// From playing a sample to capturing its echo, as a first guess: the canceller then measures it.
constexpr int kExpectedDelayMs = 40;

}  // namespace

EchoCanceller::EchoCanceller(int sampleRate) : sampleRate_{sampleRate}, samples_(FrameSamples(sampleRate)) {
    webrtc::Config config;  // Owns what it is given.
    config.Set(new webrtc::DelayAgnostic{true});
    config.Set(new webrtc::ExtendedFilter{true});
    config.Set(new webrtc::ExperimentalAgc{false});
    processor_.reset(webrtc::AudioProcessing::Create(config));

    constexpr auto kMono = webrtc::AudioProcessing::kMono;
    processor_->Initialize(sampleRate, sampleRate, sampleRate, kMono, kMono, kMono);
    processor_->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kHighSuppression);
    processor_->echo_cancellation()->Enable(true);
    processor_->noise_suppression()->Enable(true);

    // The library finishes setting itself up on its first frames, which must not happen on the audio thread.
    std::vector<std::int16_t> silence(samples_.size());
    OnPlayback(silence);
    CleanCapture(silence);
}

EchoCanceller::~EchoCanceller() = default;

void EchoCanceller::OnPlayback(std::span<const std::int16_t> frame) {
    const float* channel = ToFloat(frame);
    processor_->AnalyzeReverseStream(&channel, frame.size(), sampleRate_, webrtc::AudioProcessing::kMono);
}

void EchoCanceller::CleanCapture(std::span<std::int16_t> frame) {
    float* channel = ToFloat(frame);
    const webrtc::StreamConfig format{sampleRate_, 1};
    processor_->set_stream_delay_ms(kExpectedDelayMs);
    processor_->ProcessStream(&channel, format, format, &channel);
    std::transform(samples_.begin(), samples_.end(), frame.begin(), [](float sample) {
        return static_cast<std::int16_t>(std::lrint(std::clamp(sample * kFullScale, -kFullScale, kFullScale - 1)));
    });
}

float* EchoCanceller::ToFloat(std::span<const std::int16_t> frame) {
    std::transform(frame.begin(), frame.end(), samples_.begin(),
                   [](std::int16_t sample) { return sample / kFullScale; });
    return samples_.data();
}
