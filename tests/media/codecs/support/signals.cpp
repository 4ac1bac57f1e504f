/*
 * Makes the test signals and measures what the codecs leave of them. Tone and Noise compute theirs
 * and give the same samples each time, while Speech needs the programs espeak-ng and ffmpeg. The
 * measures take plain spans, so a test can look at the settled end of a signal alone.
 */
#include "media/codecs/support/signals.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>

#include "support/process.h"

Samples Tone(double hertz, int rate, std::size_t count, double amplitude) {
    Samples samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double value = amplitude * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rate);
        // Amplitudes beyond 16 bits are clipped here rather than wrapped.
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
    }
    return samples;
}

Samples Noise(std::size_t count, int amplitude) {
    std::mt19937 random{7};
    Samples samples(count);
    // The values run from -amplitude to amplitude: for 2, the remainder of 5 is 0 to 4, less 2.
    // The generator starts anew in each call, so a longer noise begins with the shorter one.
    for (auto& sample : samples) sample = static_cast<std::int16_t>(random() % (2 * amplitude + 1) - amplitude);
    return samples;
}

Samples Speech(int rate) {
    const auto wave =
        RunCommand({"espeak-ng", "--stdout",
                    "Stand by camera two, and take two. Camera three, give me a wider shot of the stage. "
                    "Sound, we are going to the interview in ten seconds. Lights, stand by for cue nine."});
    return SamplesOf(
        RunCommand({"ffmpeg", "-v", "error", "-i", "-", "-ar", std::to_string(rate), "-f", "s16le", "-"}, wave.output)
            .output);
}

// Copies the bytes as they are, so the host must be little-endian too. An odd last byte is
// dropped.
Samples SamplesOf(std::string_view littleEndianBytes) {
    Samples samples(littleEndianBytes.size() / 2);
    std::copy_n(littleEndianBytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
}

// The view points into the samples and must not outlive them.
std::string_view BytesOf(std::span<const std::int16_t> samples) {
    return {reinterpret_cast<const char*>(samples.data()), samples.size_bytes()};
}

double Rms(std::span<const std::int16_t> samples) {
    double sum = 0;
    for (const double sample : samples) sum += sample * sample;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Correlates the samples with a turning unit vector. The size of the sum ignores the phase, so a
// codec's delay does not matter. The span should hold whole cycles.
double AmplitudeAt(double hertz, int rate, std::span<const std::int16_t> samples) {
    std::complex<double> sum;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += std::polar(1.0, 2 * std::numbers::pi * hertz * static_cast<double>(i) / rate) * double(samples[i]);
    }
    return samples.empty() ? 0 : 2 * std::abs(sum) / static_cast<double>(samples.size());
}

double SignalToNoiseDb(std::span<const std::int16_t> original, std::span<const std::int16_t> copy) {
    // Unequal lengths count as 0 dB, which fails a check for a minimum.
    if (original.size() != copy.size()) return 0;
    double signal = 0;
    double noise = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        signal += std::pow(original[i], 2);
        noise += std::pow(original[i] - copy[i], 2);
    }
    // The floor avoids a division by zero when the copy is exact.
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}
