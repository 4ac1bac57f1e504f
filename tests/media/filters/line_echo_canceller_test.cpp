/*
 * Runs the line echo canceller on noise and on an echo computed from that noise, so the right
 * filter taps are known in advance. The fixture makes the signals, Train adapts a canceller to
 * them, and Residue tells how much echo is left in the shared `out`, which each processing call
 * overwrites. Cancellers of one test also share a taps file, through which a trained one passes
 * its result to the next.
 */
#include "media/filters/line_echo/line_echo_canceller.h"

#include <gtest/gtest.h>

#include "media/codecs/support/signals.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

constexpr NlpParams kNlp{4, 4, 6, 60, 7, 1280};

class LineEchoCanceller : public testing::Test {
protected:
    LineEchoCanceller() {
        // Below 9 the unsigned index i - 9 would wrap. In units of 1/32768, the echo's quarter at
        // delay 5 and minus an eighth at delay 9 are the taps 8192 and -4096.
        for (std::size_t i = 9; i < far.size(); ++i)
            echo[i] = static_cast<std::int16_t>(far[i - 5] / 4 - far[i - 9] / 8);
    }

    std::unique_ptr<ec_state> Create(const LineEchoParams& params, std::size_t tail = 16) {
        return ivpmedia_line_echo_canceler_create(params, tail, folder.File("taps"));
    }

    void Train(ec_state& lec) {
        ivpmedia_line_echo_canceler_adapt_start(lec);
        EXPECT_EQ(ivpmedia_line_echo_canceler_process(lec, far, echo, out), 1);
        ivpmedia_line_echo_canceler_adapt_stop(lec);
    }

    /// The share of the echo that is left at the end.
    double Residue() const { return Rms(std::span{out}.last(1000)) / Rms(echo); }

    TempDir folder;
    // `far` must stay ahead of `echo` and `out`, which take their size from it.
    Samples far = Noise(16000, 8000);
    Samples echo = Samples(far.size());
    Samples out = Samples(far.size());
};

TEST_F(LineEchoCanceller, ConvergesOnALineEchoAndOnlyWhileTraining) {
    // The tails must differ: a canceller whose tail matched the saved taps would load them and
    // cancel before its training.
    for (const std::size_t tail : {128, 100, 16}) {
        const auto lec = Create({.filterOn = true}, tail);
        ivpmedia_line_echo_canceler_process(*lec, far, echo, out);
        EXPECT_NEAR(Residue(), 1, 0.05);

        Train(*lec);
        EXPECT_LT(Residue(), 0.03) << tail;
        Samples taps(tail);
        ASSERT_EQ(ec_copy_coefficients(*lec, taps), tail);
        EXPECT_NEAR(taps[5], 8192, 300);
        EXPECT_NEAR(taps[9], -4096, 300);
    }
}

TEST_F(LineEchoCanceller, TapsSurviveInTheFileIfTheirNumberFits) {
    Train(*Create({.filterOn = true}));
    const std::string text = FileText(folder.File("taps"));
    // 16 taps of 12 characters each. An entry begins with its separator, which is a line break at
    // every eighth tap, hence at 0 and 96.
    ASSERT_EQ(text.size(), 192U);
    EXPECT_EQ(std::string({text[0], text[12], text[96]}), "\n \n");

    ivpmedia_line_echo_canceler_process(*Create({.filterOn = true}), far, echo, out);
    EXPECT_LT(Residue(), 0.03);

    // The second case still finds 16 taps, so a canceller that refused the file has not
    // overwritten it.
    for (const auto& [tail, complaint] : {std::pair{15, "tooo many taps"}, {17, "configured: 17, found: 16"}}) {
        const LogCapture log;
        ivpmedia_line_echo_canceler_process(*Create({.filterOn = true}, tail), far, echo, out);
        EXPECT_NEAR(Residue(), 1, 0.05);
        EXPECT_TRUE(log.Contains(complaint));
    }
}

TEST_F(LineEchoCanceller, ALaggingReferenceIsTakenFromBothBuffers) {
    Train(*Create({.filterOn = true}));
    const auto lec = Create({.filterOn = true});
    const std::span<const std::int16_t> reference{far};
    const auto microphone = std::span{echo}.subspan(1000, 1500);
    out.resize(1500);
    // The reference begins 700 samples before the end of the first buffer, at 1000, where the
    // microphone block begins too. It takes 700 samples there and the other 800 from the second
    // buffer.
    EXPECT_EQ(ivpmedia_line_echo_canceler_process_split(*lec, reference.first(1700), reference.subspan(1700),
                                                        microphone, out, 700),
              1);
    EXPECT_LT(Residue(), 0.03);
    // A lag one sample longer than the block of 1500 is refused.
    EXPECT_EQ(ivpmedia_line_echo_canceler_process_split(*lec, far, far, microphone, out, 1501), -99);
}

TEST_F(LineEchoCanceller, TheNonLinearProcessorMutesEchoButNotTheNearEnd) {
    const auto lec = Create({.nlpOn = true, .nlp = kNlp});
    for (auto& sample : echo) sample /= 4;
    ivpmedia_line_echo_canceler_process(*lec, far, echo, out);
    EXPECT_LT(Residue(), 0.03);

    // When the far end stops, the line's own noise fades back in.
    const Samples quiet(far.size());
    const Samples hum(far.size(), 100);
    EXPECT_EQ(ivpmedia_line_echo_canceler_process(*lec, quiet, hum, out), 0);
    EXPECT_LT(out[500], 30);
    EXPECT_EQ(out.back(), 100);

    const Samples near = Tone(400, 8000, far.size());
    ivpmedia_line_echo_canceler_process(*lec, far, near, out);
    EXPECT_GT(SignalToNoiseDb(std::span{near}.last(1000), std::span{out}.last(1000)), 60);
}

TEST_F(LineEchoCanceller, ParametersTakeEffectWithTheNextBuffer) {
    EXPECT_EQ(Create({}), nullptr);
    const auto lec = Create({.filterOn = true, .nlpOn = true}, 0);  // Zeros everywhere must not divide.
    EXPECT_EQ(ivpmedia_line_echo_canceler_process(*lec, far, echo, out), 1);
    // Empty parameters switch off both stages, which the canceller reports as -1 on the next call.
    ivpmedia_line_echo_canceler_update(*lec, {});
    EXPECT_EQ(ivpmedia_line_echo_canceler_process(*lec, far, echo, out), -1);
}

}  // namespace
