/*
 * Checks a gain stage, a talk detector and a noise filter with signals whose right result is known
 * beforehand. The gain is compared over the whole 16-bit range with a plain scalar formula, and
 * the detector's level scale with ffmpeg's mu-law decoder. Detector tests go through Feed, where
 * only the detector lives on from block to block, so the calls of a test form one timeline and
 * cannot be reordered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "media/codecs/support/signals.h"
#include "media/filters/gain.h"
#include "media/filters/noise_filter.h"
#include "media/filters/silence_detector.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;

Samples EverySample() {
    Samples samples(65536);
    std::iota(samples.begin(), samples.end(), std::int16_t{-32768});
    return samples;
}

TEST(Gain, IsTheExactProductSaturated) {
    // The factors are 32767 times 10^(dB/20), rounded: 6 dB gives 65379, and -80 dB gives 3.28,
    // kept as 3. At 1000 dB the factor stops at 2^30.
    for (const auto& [dB, factor] :
         {std::pair{6, 65379LL}, {-6, 16422}, {12, 130448}, {20, 327670}, {-80, 3}, {-200, 0}, {1000, 1 << 30}}) {
        ivpmedia_gain_plugin_struct plugin;
        plugin.input.gainDb = dB + 3;
        plugin.input.offsetDb = -3;
        ivpmedia_gain_set_gain_info(plugin.input);
        ASSERT_EQ(plugin.input.factor, factor);

        Samples samples = EverySample();
        samples.push_back(-1000);  // Beyond the last whole vector.
        Samples expected = samples;
        ivpmedia_audio_gain_output(plugin, samples);
        ASSERT_TRUE(samples == expected) << "0 dB must change nothing";

        // The 64-bit factor keeps the product from overflowing. The shift rounds down: at 6 dB,
        // 1000 becomes 1995 but -1000 becomes -1996.
        for (auto& sample : expected)
            sample = static_cast<std::int16_t>(std::clamp(sample * factor >> 15, -32767LL, 32767LL));
        ivpmedia_audio_gain_input(plugin, samples);
        EXPECT_TRUE(samples == expected) << dB;
    }
}

/// Feeds blocks of one energy, and returns the last decision.
int Feed(ivpmedia_silence_dect_& detector, int energy, int blocks = 1) {
    int talking = -1;
    for (int i = 0; i < blocks; ++i) {
        std::uint32_t measured = 0;
        std::int32_t dc = 1 << 14;  // Half a step, from which it does not stray far enough to matter.
        const Samples block{static_cast<std::int16_t>(energy), static_cast<std::int16_t>(-energy)};
        talking = ivpmedia_process_audio_data(&detector, block, measured, dc);
    }
    return talking;
}

TEST(SilenceDetector, LevelsAreMuLawCodes) {
    // A worked level: 1000 plus the mu-law bias of 132 is 1132, step 1 of segment 3, hence 3 * 16
    // + 1 = 49.
    for (const auto& [energy, level] : {std::pair{0, 0U}, {4, 1}, {60, 8}, {100, 13}, {1000, 49}, {32767, 127}}) {
        EXPECT_EQ(ivpmedia_fixed_silence_dect_create(energy, 1, 1).threshold, level);
    }
    Samples codes(256);
    std::iota(codes.begin(), codes.end(), 0);
    const std::string bytes(codes.begin(), codes.end());
    const Samples linear =
        SamplesOf(RunCommand({"ffmpeg", "-v", "error", "-f", "mulaw", "-i", "-", "-f", "s16le", "-"}, bytes).output);
    ASSERT_EQ(linear.size(), 256U);
    // Codes 0x7F and 0xFF both decode to 0, so encoding can give back just one of them.
    for (int code = 0; code < 256; ++code) EXPECT_EQ(conv_linear_to_ulaw(linear[code]), code == 0x7F ? 0xFF : code);
}

TEST(SilenceDetector, EnergyIgnoresAnOffset) {
    Samples block = Tone(1000, 16000, 3200, 1000);
    for (auto& sample : block) sample += 9000;
    std::uint32_t energy = 0;
    std::int32_t dc = 0;
    // The first pass lets `dc` settle on the offset, the second measures with it. The energy is a
    // mean magnitude; an RMS would be 707.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(ivpmedia_process_audio_data(nullptr, block, energy, dc), 1);
    EXPECT_NEAR(energy, 630, 10);
    EXPECT_EQ(ivpmedia_process_audio_data(nullptr, {}, energy, dc), -1);
}

TEST(SilenceDetector, HangTimesBridgeBurstsAndDips) {
    auto detector = ivpmedia_fixed_silence_dect_create(100, 3, 40);
    // 104 falls into level 13 like the threshold's 100 and is no talk; 112 is level 14 and counts
    // from the third block on.
    EXPECT_EQ(Feed(detector, 104, 10), 0);
    EXPECT_EQ(Feed(detector, 112, 2), 0);
    EXPECT_EQ(Feed(detector, 112), 1);
    EXPECT_EQ(Feed(detector, 0, 36), 1);  // The three that started the burst count too.
    EXPECT_EQ(Feed(detector, 112), 1);
    EXPECT_EQ(Feed(detector, 0, 39), 1);
    EXPECT_EQ(Feed(detector, 0), 0);
}

TEST(SilenceDetector, AnAdaptiveThresholdFollowsTheNoiseFloor) {
    constexpr int kLevel40 = 650;
    auto detector = ivpmedia_adaptive_silence_dect_create(80, 1, 1000);
    EXPECT_EQ(Feed(detector, kLevel40, 80), 1);
    EXPECT_EQ(detector.threshold, 8U);
    Feed(detector, kLevel40);
    EXPECT_EQ(detector.threshold, 16U);

    // The threshold first moved on block 81. These 50 loud and 31 quiet blocks make 81 again, as
    // does the feed after them.
    Feed(detector, kLevel40, 50);
    Feed(detector, 0, 31);
    EXPECT_EQ(detector.threshold, 17U);
    Feed(detector, 0, 81);
    EXPECT_EQ(detector.threshold, 9U);

    auto hasty = ivpmedia_adaptive_silence_dect_create(0, 1, 1);
    Feed(hasty, 0, 10);
    EXPECT_EQ(Feed(hasty, 5000), 1);
}

TEST(NoiseFilter, LowersSteadyNoiseOnlyWhenAsked) {
    for (const bool denoise : {true, false}) {
        const auto filter = ivpmedia_dsp_filter_create(20ms, 16000, denoise, false, false);
        Samples noise = Noise(48100, 1000);
        const double before = Rms(noise);
        // A block is 320 samples; 150 of them fit into 48100, and the last 100 samples are not
        // counted as processed.
        EXPECT_EQ(ivpmedia_dsp_filter_process(*filter, noise), 48000U);
        EXPECT_NEAR(Rms(std::span{noise}.subspan(40000, 8000)) / before, denoise ? 0.18 : 1, 0.1);
    }
    EXPECT_EQ(ivpmedia_dsp_filter_create(20ms, 0, true, false, false), nullptr);
    EXPECT_EQ(ivpmedia_dsp_filter_create(0ms, 16000, true, false, false), nullptr);
}

}  // namespace
