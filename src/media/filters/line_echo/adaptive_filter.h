/// Estimates the echo of a reference signal on a line and subtracts it (normalised least mean squares).
/// One thread at a time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class AdaptiveFilter {
public:
    /// `taps` is the length of the echo's tail in samples.
    explicit AdaptiveFilter(std::size_t taps);

    /// Returns `microphone` without the echo. While `training` it also learns from what is left.
    std::int16_t Process(std::int16_t reference, std::int16_t microphone, bool training);

    /// Forgets the signal and what was learned.
    void Reset();

    /// The impulse response of the echo path, in Q15.
    std::span<std::int16_t> Coefficients() { return coefficients_; }
    std::span<const std::int16_t> Coefficients() const { return coefficients_; }

private:
    void Adapt(std::span<const std::int16_t> window, std::int64_t error);

    std::vector<std::int16_t> coefficients_;
    /// Each sample is stored twice, a tail apart, so that the window is always in one piece.
    std::vector<std::int16_t> history_;
    std::size_t newest_ = 0;
    int tapsLog2_;
    std::int64_t power_ = 0;  ///< The mean square of the window.
};
