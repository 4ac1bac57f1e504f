/*
 * Adds one run of samples onto another with saturation, in blocks of eight and then singly,
 * leaving out the scaling at unity gain; the input's length alone sets the count, so the output
 * must be at least as long.
 */
#include "media/receive/mix_samples.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "media/media_processor.h"

namespace {

constexpr int kLoudest = 32767;

template <typename Scale>
void Accumulate(const std::int16_t* in, std::int16_t* out, std::size_t count, Scale scale) {
    const auto mix = [scale](int sample, int sum) {
        return static_cast<std::int16_t>(std::min(std::max(sum + scale(sample), -kLoudest), kLoudest));
    };
    // At -O2 the compiler vectorises only a loop of a fixed length whose stores cannot overlap its loads.
    std::size_t done = 0;
    for (std::array<std::int16_t, 8> lanes{}; done + lanes.size() <= count; done += lanes.size()) {
        for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i] = mix(in[done + i], out[done + i]);
        std::memcpy(out + done, lanes.data(), sizeof lanes);
    }
    // Takes the samples that fill no block: of 20, the loop above does 16 and this one 4.
    for (; done < count; ++done) out[done] = mix(in[done], out[done]);
}

}  // namespace

void MixSamples(std::span<const std::int16_t> in, std::span<std::int16_t> out, std::uint16_t gain) {
    if (gain == kUnityVolume) {
        Accumulate(in.data(), out.data(), in.size(), [](int sample) { return sample; });
    } else {
        // The product fits an int even at the extreme: -32768 * 65535 is -2147450880.
        Accumulate(in.data(), out.data(), in.size(), [gain](int sample) { return sample * gain / kUnityVolume; });
    }
}
