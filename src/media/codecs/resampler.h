/// Converts a stream between the sampling rate of the device and that of the network.
/// One thread at a time. Only creation allocates.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct SpeexResamplerState_;

struct Resampler {
    std::unique_ptr<SpeexResamplerState_, void (*)(SpeexResamplerState_*)> state;
    std::uint32_t inputFactor;   ///< The input rate in units of 8000 Hz.
    std::uint32_t outputFactor;  ///< The output rate in units of 8000 Hz.
};

/// Null, with a log line, unless both rates are multiples of 8000 Hz.
std::unique_ptr<Resampler> ivpcodecs_resampler_create(std::uint32_t inputRate, std::uint32_t outputRate);

/// Returns the samples written, which is the input's length times the ratio of the rates, rounded down; or -1, with
/// nothing written, when `out` is too short for them.
int ivpcodecs_resampler_process(Resampler& resampler, std::span<const std::int16_t> in, std::span<std::int16_t> out);

/// Forgets the samples seen so far.
void ivpcodecs_resampler_reset(Resampler& resampler);
