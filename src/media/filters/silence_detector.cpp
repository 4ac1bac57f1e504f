#include "media/filters/silence_detector.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "foundation/log.h"

namespace {

constexpr std::uint32_t kAdaptiveStartThreshold = 8;

/// The G.711 mu-law code of `value` before its bits are inverted: sign, segment, and four bits within the segment.
std::uint32_t Level(std::int32_t value) {
    constexpr std::uint32_t kBias = 33;
    constexpr std::uint32_t kGreatestBiased = 0x1FFF;
    const std::uint32_t biased = std::min(static_cast<std::uint32_t>(std::abs(value >> 2)) + kBias, kGreatestBiased);
    const std::uint32_t segment = std::bit_width(biased >> 6);
    return (value < 0 ? 0x80 : 0) | segment << 4 | (biased >> (segment + 1) & 0x0F);
}

std::uint32_t MeasureEnergy(std::span<const std::int16_t> samples, std::int32_t& dcState) {
    std::uint64_t sum = 0;
    std::int32_t dc = dcState;  // Q15
    for (const std::int16_t sample : samples) {
        dc += (sample * 32768 - dc) >> 8;
        sum += std::abs(static_cast<std::int16_t>(sample - (dc >> 15)));
    }
    dcState = dc;
    return static_cast<std::uint32_t>(sum / samples.size());
}

void FollowLevel(ivpmedia_silence_dect_& detector, std::uint32_t level) {
    if (detector.inTalkBurst == (level > detector.threshold)) {
        detector.disagreeingBlocks = 0;
    } else if (++detector.disagreeingBlocks >= (detector.inTalkBurst ? detector.silenceHang : detector.talkHang)) {
        detector.inTalkBurst = !detector.inTalkBurst;
        detector.period = {};
        FC_LOG(32, "Collections",
               "Silence Detector transition: inTalkBurst=" << (detector.inTalkBurst ? 1 : 0) << ", log_level=" << level
                                                           << ", threshold=" << detector.threshold);
    }
}

void AdaptThreshold(ivpmedia_silence_dect_& detector, std::uint32_t level) {
    auto& period = detector.period;
    auto& threshold = detector.threshold;
    if (level > threshold) {
        period.quietestAbove = std::min(period.quietestAbove, level);
        ++period.blocksAbove;
    } else {
        period.loudestBelow = std::max(period.loudestBelow, level);
        ++period.blocksBelow;
    }
    if (period.blocksAbove + period.blocksBelow <= detector.adaptationPeriod) return;

    // A period of 0 counts as all loud even without a loud block, and so without a quietest one to move towards.
    const bool allLoud = period.blocksAbove >= std::max(detector.adaptationPeriod, 1U);
    if (allLoud && period.quietestAbove - threshold >= 4) {
        threshold += (period.quietestAbove - threshold) / 4;
    } else if (period.blocksBelow >= detector.adaptationPeriod) {
        threshold = (period.loudestBelow + threshold) / 2 + 1;
    } else if (period.blocksAbove > period.blocksBelow) {
        ++threshold;
    }
    period = {};
}

}  // namespace

ivpmedia_silence_dect_ ivpmedia_fixed_silence_dect_create(int threshold, std::uint32_t talkHang,
                                                          std::uint32_t silenceHang) {
    return {.threshold = Level(threshold), .talkHang = talkHang, .silenceHang = silenceHang};
}

ivpmedia_silence_dect_ ivpmedia_adaptive_silence_dect_create(std::uint32_t period, std::uint32_t talkHang,
                                                             std::uint32_t silenceHang) {
    return {.adaptive = true,
            .threshold = kAdaptiveStartThreshold,
            .adaptationPeriod = period,
            .talkHang = talkHang,
            .silenceHang = silenceHang};
}

int ivpmedia_process_audio_data(ivpmedia_silence_dect_* detector, std::span<const std::int16_t> samples,
                                std::uint32_t& energy, std::int32_t& dcState) {
    if (samples.empty()) return -1;
    energy = MeasureEnergy(samples, dcState);
    if (!detector) return 1;
    const std::uint32_t level = Level(static_cast<std::int32_t>(energy));
    FollowLevel(*detector, level);
    if (detector->adaptive) AdaptThreshold(*detector, level);
    return detector->inTalkBurst ? 1 : 0;
}

std::uint8_t conv_linear_to_ulaw(int sample) {
    return static_cast<std::uint8_t>(~Level(sample));
}
