// The echo canceller on its own, with a 48 kHz device. One iteration is 10 ms, played and captured.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>
#include <tuple>
#include <utility>

#include "audio/device/echo_canceller.h"
#include "media/codecs/support/signals.h"

namespace {

constexpr int kRate = 48000;
constexpr std::size_t kFrameSamples = EchoCanceller::FrameSamples(kRate);

/// The delay, below `longest` samples, at which `copy` matches `original` best.
std::size_t Lag(std::span<const std::int16_t> original, std::span<const std::int16_t> copy, std::size_t longest) {
    std::size_t best = 0;
    double bestSum = 0;
    for (std::size_t lag = 0; lag < longest; ++lag) {
        double sum = 0;
        for (std::size_t n = 0; n + longest < original.size(); ++n) {
            sum += static_cast<double>(original[n]) * copy[n + lag];
        }
        if (sum > bestSum) std::tie(best, bestSum) = std::pair{lag, sum};
    }
    return best;
}

/// How much later than the microphone's signal the cleaned one comes out: the canceller's own delay, which is the same
/// however it is fed.
double DelayMs() {
    const Samples speech = Speech(kRate);
    const Samples silence(kFrameSamples);
    Samples frame(kFrameSamples);
    EchoCanceller canceller{kRate};

    // With nothing played there is no echo to remove, and what comes out is the speech, later.
    Samples cleaned;
    for (std::size_t at = 0; at + kFrameSamples <= speech.size(); at += kFrameSamples) {
        std::copy_n(speech.begin() + static_cast<std::ptrdiff_t>(at), kFrameSamples, frame.begin());
        canceller.OnPlayback(silence);
        canceller.CleanCapture(frame);
        cleaned.insert(cleaned.end(), frame.begin(), frame.end());
    }
    // Two seconds from the second on: in the first, the noise suppressor is still learning.
    const auto after = [](const Samples& samples) { return std::span{samples}.subspan(kRate, 2 * kRate); };
    return 1000.0 * static_cast<double>(Lag(after(speech), after(cleaned), 4 * kFrameSamples)) / kRate;
}

/// Speech played and its echo captured at once. Its counter is the canceller's delay.
void Canceller(benchmark::State& state) {
    static const double delayMs = DelayMs();
    state.counters["delay_ms"] = delayMs;

    const Samples speech = Speech(kRate);
    const std::size_t frames = speech.size() / kFrameSamples;
    Samples frame(kFrameSamples);
    EchoCanceller canceller{kRate};
    for (std::size_t index = 0; auto _ : state) {
        const auto offset = static_cast<std::ptrdiff_t>(index++ % frames * kFrameSamples);
        canceller.OnPlayback(std::span{speech}.subspan(static_cast<std::size_t>(offset), kFrameSamples));
        std::copy_n(speech.begin() + offset, kFrameSamples, frame.begin());
        canceller.CleanCapture(frame);
        benchmark::DoNotOptimize(frame.data());
    }
}

}  // namespace

BENCHMARK(Canceller);
