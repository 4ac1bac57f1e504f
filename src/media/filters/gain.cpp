#include "media/filters/gain.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLoudest = 32767;
/// With this factor every sample but 0 saturates, so a greater one would change nothing.
constexpr double kGreatestFactor = 1 << 30;
/// Loops of a fixed length become vector instructions.
constexpr std::size_t kLanes = 8;

/// The exact product, in 32 bits: the factor is split at its binary point.
std::int16_t Scaled(std::int16_t sample, std::int32_t whole, std::int16_t fraction) {
    const std::int32_t product = sample * whole + ((sample * fraction) >> 15);
    return static_cast<std::int16_t>(std::min(std::max(product, -kLoudest), kLoudest));
}

void Scale(const GainInfo& info, std::span<std::int16_t> samples) {
    const std::uint32_t factor = info.factor.load(std::memory_order_relaxed);
    if (factor == kUnityGainFactor) return;
    const auto whole = static_cast<std::int32_t>(factor >> 15);
    const auto fraction = static_cast<std::int16_t>(factor & 0x7FFF);
    for (; samples.size() >= kLanes; samples = samples.subspan(kLanes)) {
        for (std::size_t i = 0; i < kLanes; ++i) samples[i] = Scaled(samples[i], whole, fraction);
    }
    for (auto& sample : samples) sample = Scaled(sample, whole, fraction);
}

}  // namespace

void ivpmedia_gain_set_gain_info(GainInfo& info) {
    constexpr double kLn10 = 2.302585092994046;
    const double factor = std::floor(kUnityGainFactor * std::exp(info.TotalDb() * kLn10 / 20) + 0.5);
    info.factor = static_cast<std::uint32_t>(std::min(factor, kGreatestFactor));
}

void ivpmedia_gain_set_gains(ivpmedia_gain_plugin_struct& plugin, int inputDb, int outputDb) {
    plugin.input.gainDb = inputDb;
    plugin.output.gainDb = outputDb;
}

void ivpmedia_audio_gain_input(const ivpmedia_gain_plugin_struct& plugin, std::span<std::int16_t> samples) {
    Scale(plugin.input, samples);
}

void ivpmedia_audio_gain_output(const ivpmedia_gain_plugin_struct& plugin, std::span<std::int16_t> samples) {
    Scale(plugin.output, samples);
}
