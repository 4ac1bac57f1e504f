/// Noise suppression and automatic gain for captured audio, one frame at a time.
/// One thread at a time. Only creation allocates.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct SpeexPreprocessState_;

struct NoiseFilter {
    std::unique_ptr<SpeexPreprocessState_, void (*)(SpeexPreprocessState_*)> state;
    std::size_t frameSamples;
};

/// Null when a frame would hold no samples.
std::unique_ptr<NoiseFilter> ivpmedia_dsp_filter_create(std::chrono::milliseconds frameDuration, std::uint32_t rate,
                                                        bool denoise, bool vad, bool agc);

/// Filters every whole frame of `samples` in place, and returns the number of samples filtered.
std::size_t ivpmedia_dsp_filter_process(NoiseFilter& filter, std::span<std::int16_t> samples);
