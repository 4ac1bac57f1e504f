/*
 * Predicts the echo as the dot product of recent reference samples and the coefficients, and
 * returns the microphone signal minus that. In training, the remainder then corrects each
 * coefficient in proportion to its reference sample, scaled down by the reference's power. Samples
 * must come in order, one pair per call.
 */
#include "media/filters/line_echo/adaptive_filter.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <numeric>

namespace {

/// Keeps the step small while the reference is almost silent.
constexpr std::int64_t kPowerFloor = 64;
constexpr int kStepScaleBits = 27;

int Log2(std::uint64_t value) {
    return static_cast<int>(std::bit_width(value)) - 1;
}

std::int16_t ToSample(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

AdaptiveFilter::AdaptiveFilter(std::size_t taps) : coefficients_(taps), history_(2 * taps), tapsLog2_{Log2(taps)} {}

std::int16_t AdaptiveFilter::Process(std::int16_t reference, std::int16_t microphone, bool training) {
    const std::size_t taps = coefficients_.size();
    if (taps == 0) return microphone;

    // Both signals are halved for headroom.
    const auto sample = static_cast<std::int16_t>(reference / 2);
    // Steps backwards, so the window runs from newest to oldest: with 4 taps, 0 wraps to 3 and the
    // window is slots 3 to 6.
    newest_ = (newest_ == 0 ? taps : newest_) - 1;
    if (training) {
        // Has to be read before the new sample overwrites it.
        const int oldest = history_[newest_];
        const std::int64_t rounding = (std::int64_t{1} << tapsLog2_) / 2;
        power_ = std::max<std::int64_t>(0, power_ + ((sample * sample - oldest * oldest + rounding) >> tapsLog2_));
    }
    history_[newest_] = history_[newest_ + taps] = sample;

    const auto window = std::span{history_}.subspan(newest_, taps);
    const auto echo = std::inner_product(window.begin(), window.end(), coefficients_.begin(), std::int64_t{0});
    const std::int64_t error = microphone / 2 - (echo >> 15);
    if (training && error != 0) Adapt(window, error);
    return ToSample(error * 2);
}

void AdaptiveFilter::Adapt(std::span<const std::int16_t> window, std::int64_t error) {
    const std::int64_t divisor = power_ + kPowerFloor;
    const int shift = std::max(0, Log2(divisor) - Log2(std::abs(error)));
    // With power 936 and error 250, the divisor is 1000 and the shift 2, so the quotient is 1; at
    // 256 taps the step is 262144, which adds 400 for a sample of 100.
    const std::int64_t quotient = (error << shift) / divisor;
    const int rescale = kStepScaleBits - (shift + tapsLog2_);
    const std::int64_t step = 2 * (rescale > 0 ? quotient << rescale : quotient >> -rescale);
    for (std::size_t i = 0; i < window.size(); ++i) {
        coefficients_[i] = ToSample(coefficients_[i] + ((window[i] * step + 32768) >> 16));
    }
}

// `newest_` may stay, as every start is equal in a zeroed buffer.
void AdaptiveFilter::Reset() {
    std::fill(coefficients_.begin(), coefficients_.end(), 0);
    std::fill(history_.begin(), history_.end(), 0);
    power_ = 0;
}
