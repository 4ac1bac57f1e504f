/// The gains of one call: on captured audio, and on the mix that is played.
/// One thread at a time may set gains while audio threads scale.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

/// The Q15 factor of 0 dB, which leaves samples untouched.
inline constexpr std::uint32_t kUnityGainFactor = 32767;

/// The gain of one direction. After changing `gainDb` or `offsetDb`, call `ivpmedia_gain_set_gain_info`.
struct GainInfo {
    std::atomic<int> gainDb = 0;
    std::atomic<int> offsetDb = 0;
    std::atomic<std::uint32_t> factor = kUnityGainFactor;

    float TotalDb() const { return static_cast<float>(std::int64_t{gainDb} + offsetDb); }
};

struct ivpmedia_gain_plugin_struct {
    GainInfo input;
    GainInfo output;
};

/// Recomputes the factor from the sum of gain and offset.
void ivpmedia_gain_set_gain_info(GainInfo& info);

/// Stores the two gains, and leaves the factors as they are.
void ivpmedia_gain_set_gains(ivpmedia_gain_plugin_struct& plugin, int inputDb, int outputDb);

/// Scale `samples` in place, saturating at 32767 and -32767.
void ivpmedia_audio_gain_input(const ivpmedia_gain_plugin_struct& plugin, std::span<std::int16_t> samples);
void ivpmedia_audio_gain_output(const ivpmedia_gain_plugin_struct& plugin, std::span<std::int16_t> samples);
