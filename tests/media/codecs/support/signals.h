/// Test signals, and measures of what became of them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

using Samples = std::vector<std::int16_t>;

/// Clipped when `amplitude` is beyond full scale.
Samples Tone(double hertz, int rate, std::size_t count, double amplitude = 8000);
/// The same every time.
Samples Noise(std::size_t count, int amplitude);
/// Some ten seconds of a synthetic voice.
Samples Speech(int rate);

Samples SamplesOf(std::string_view littleEndianBytes);
std::string_view BytesOf(std::span<const std::int16_t> samples);

double Rms(std::span<const std::int16_t> samples);
/// The amplitude of one frequency in `samples`, whatever its phase.
double AmplitudeAt(double hertz, int rate, std::span<const std::int16_t> samples);
double SignalToNoiseDb(std::span<const std::int16_t> original, std::span<const std::int16_t> copy);
