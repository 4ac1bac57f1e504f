#include "media/filters/line_echo/non_linear_processor.h"

#include <algorithm>
#include <cstdlib>

namespace {

/// A fade takes this many steps, and its divisor is counted in as many parts.
constexpr std::int64_t kFadeSteps = 128;
constexpr std::uint32_t kNoiseWeight = 14;
constexpr std::uint32_t kHeaviestWeight = 32;

NlpParams Usable(NlpParams params) {
    params.nlp_avg_weight = std::clamp(params.nlp_avg_weight, 1U, kHeaviestWeight);
    params.nlp_att = std::max(params.nlp_att, 1U);
    return params;
}

}  // namespace

void NonLinearProcessor::LevelTracker::Follow(std::int64_t value, std::uint32_t weight) {
    accumulator += value - level;
    level = (accumulator + (std::int64_t{1} << (weight - 1))) >> weight;
}

NonLinearProcessor::NonLinearProcessor(const NlpParams& params)
    : params_{Usable(params)}, fadeDivisor_{params_.nlp_att * kFadeSteps} {}

std::int16_t NonLinearProcessor::Process(std::int16_t reference, std::int16_t error) {
    const int half = error / 2;
    reference_.Follow(std::abs(reference / 2), params_.nlp_avg_weight);
    error_.Follow(std::abs(half), params_.nlp_avg_weight);

    // Ending takes a lower ratio than starting, so that the state does not flutter.
    const std::int64_t ratio = params_.nlp_ratio;
    active_ = active_ ? (ratio - 1) * error_.level <= reference_.level : ratio * error_.level < reference_.level;
    attenuating_ = active_ && (attenuating_ || error_.level * params_.nlp_att_ratio < reference_.level);
    return static_cast<std::int16_t>(2 * (active_ ? Suppress(half) : FadeIn(half)));
}

std::int64_t NonLinearProcessor::Suppress(std::int64_t error) {
    const std::int64_t clipped = std::clamp(error, -noise_.level, noise_.level);
    if (!attenuating_) return clipped;
    fadeCounter_ = 0;
    fadeDivisor_ = params_.nlp_att * kFadeSteps;
    return clipped / params_.nlp_att;
}

std::int64_t NonLinearProcessor::FadeIn(std::int64_t error) {
    if (error_.level >= params_.nlp_noise_thr) {
        fadeCounter_ = params_.nlp_fade_period;  // The near end speaks: open at once.
        return error;
    }
    if (std::abs(error) < params_.nlp_noise_thr) noise_.Follow(std::abs(error), kNoiseWeight);
    if (fadeCounter_ >= params_.nlp_fade_period) return error;

    const std::int64_t faded = error * kFadeSteps / fadeDivisor_;
    const auto samplesPerStep = std::max<std::int64_t>(params_.nlp_fade_period / kFadeSteps, 1);
    if (++fadeCounter_ % samplesPerStep == 0 && fadeDivisor_ > kFadeSteps) fadeDivisor_ -= params_.nlp_att - 1;
    return faded;
}
