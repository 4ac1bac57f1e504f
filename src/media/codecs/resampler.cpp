/*
 * Wraps the Speex resampler for mono audio and fixes the output length of each block from the
 * ratio of the rates, so that a caller gets a predictable count. The filter history lives in the
 * state between calls, so blocks must arrive in stream order, with a reset where a new stream
 * begins.
 */
#include "media/codecs/resampler.h"

#include <speex/speex_resampler.h>

#include <algorithm>

#include "foundation/log.h"

namespace {

constexpr std::uint32_t kRateUnit = 8000;
/// Cheap enough to run once per remote talker.
constexpr int kQuality = 2;

bool CheckRate(std::uint32_t rate, const char* side) {
    if (rate % kRateUnit == 0) return true;
    FC_LOG(2, "Collections",
           "ivpcodecs_resampler_create() creation failed!! " << side << " sampling rate NOT a multiple of 8000Hz");
    return false;
}

}  // namespace

std::unique_ptr<Resampler> ivpcodecs_resampler_create(std::uint32_t inputRate, std::uint32_t outputRate) {
    if (!CheckRate(inputRate, "input") || !CheckRate(outputRate, "output")) return nullptr;
    int error = 0;
    SpeexResamplerState* state = speex_resampler_init(1, inputRate, outputRate, kQuality, &error);
    if (!state) {
        FC_LOG(2, "Collections", "ivpcodecs_resampler_create() creation failed!! err=" << error);
        return nullptr;
    }
    return std::make_unique<Resampler>(
        Resampler{{state, speex_resampler_destroy}, inputRate / kRateUnit, outputRate / kRateUnit});
}

int ivpcodecs_resampler_process(Resampler& resampler, std::span<const std::int16_t> in, std::span<std::int16_t> out) {
    // Multiplying before dividing keeps the fraction until the end: from 48000 to 16000 Hz, 960 *
    // 2 / 6 = 320, and 100 samples give 33.
    const std::size_t wanted = in.size() * resampler.outputFactor / resampler.inputFactor;
    if (wanted > out.size()) return -1;
    auto consumed = static_cast<spx_uint32_t>(in.size());
    auto produced = static_cast<spx_uint32_t>(wanted);
    // Both counts go in as limits and come back as what was really used. The fill below repeats
    // the last sample up to `wanted`, or writes zeros if none was produced.
    speex_resampler_process_int(resampler.state.get(), 0, in.data(), &consumed, out.data(), &produced);
    // A block that is no whole number of ratio steps can come up a sample short.
    std::fill(out.begin() + produced, out.begin() + wanted, produced > 0 ? out[produced - 1] : std::int16_t{0});
    return static_cast<int>(wanted);
}

void ivpcodecs_resampler_reset(Resampler& resampler) {
    speex_resampler_reset_mem(resampler.state.get());
}
