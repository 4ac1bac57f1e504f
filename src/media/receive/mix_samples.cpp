#include "media/receive/mix_samples.h"

#include <algorithm>
#include <cstddef>

#include "media/media_processor.h"

namespace {

constexpr int kLoudest = 32767;

template <typename Scale>
void Accumulate(const std::int16_t* __restrict in, std::int16_t* __restrict out, std::size_t count, Scale scale) {
    const auto mix = [&](std::size_t i) {
        out[i] = static_cast<std::int16_t>(std::min(std::max(out[i] + scale(in[i]), -kLoudest), kLoudest));
    };
    // At -O2 the compiler vectorises only a loop that leaves no remainder.
    constexpr std::size_t kLanes = 8;
    const std::size_t whole = count / kLanes * kLanes;
    for (std::size_t i = 0; i < whole; ++i) mix(i);
    for (std::size_t i = whole; i < count; ++i) mix(i);
}

}  // namespace

void MixSamples(std::span<const std::int16_t> in, std::span<std::int16_t> out, std::uint16_t gain) {
    if (gain == kUnityVolume) {
        Accumulate(in.data(), out.data(), in.size(), [](int sample) { return sample; });
    } else {
        Accumulate(in.data(), out.data(), in.size(), [gain](int sample) { return sample * gain / kUnityVolume; });
    }
}
