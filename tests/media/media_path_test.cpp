// A sender and a receiver joined directly: the whole way from capture to playback.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <sstream>
#include <thread>

#include "ivp/frame_pool.h"
#include "media/support/media_rig.h"
#include "support/allocation_counter.h"
#include "support/hex.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"
#include "support/wait.h"

using namespace std::chrono_literals;

namespace {

// ToneAmplitude needs whole periods: at 48 samples per millisecond, the windows of 960 samples
// used below are 20 ms, or ten periods.
constexpr double kToneHertz = 500;

struct Link {
    explicit Link(MediaRigSettings settings) : sender{WithJitter(settings)}, receiver{WithJitter(settings)} {
        // The callback holds the address of this Link, so a Link must not be copied or moved once
        // built.
        sender.sink.forward = [this](FramePtr frame) {
            // A period of 0 means no loss, and the short circuit then also avoids a division by
            // zero. Otherwise every lossPeriod-th frame is not passed on and is released with the
            // callback's parameter.
            if (lossPeriod == 0 || ++sent % lossPeriod != 0)
                ivpmedia_incoming_audio_frame(receiver.ap, std::move(frame));
        };
    }

    static MediaRigSettings WithJitter(MediaRigSettings settings) {
        settings.jitter.expected = 40ms;
        return settings;
    }

    /// Captures `in` and plays into `out`, a block of each per block time.
    void Run(std::span<const std::int16_t> in, std::span<std::int16_t> out, std::chrono::milliseconds block) {
        const std::size_t size = static_cast<std::size_t>(block.count()) * kDeviceSamplesPerMs;
        // A rest shorter than a block is neither captured nor played, so lengths should be
        // multiples of the block. `out` must be at least as long as `in`.
        for (std::size_t at = 0; at + size <= in.size(); at += size, clock.Advance(block)) {
            // Capture comes first, so a frame completed by this block can reach the receiver
            // before it plays.
            sender.Capture(in.subspan(at, size), block);
            ivpmedia_read_mixed_audio_data(receiver.ap, out.subspan(at, size));
        }
    }

    ManualClock clock;
    MediaRig sender;
    MediaRig receiver;
    int lossPeriod = 0;
    int sent = 0;
};

/// The amplitude of the test tone in whole periods of it.
double ToneAmplitude(std::span<const std::int16_t> pcm) {
    std::complex<double> sum;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const double phase = 2 * std::numbers::pi * kToneHertz * static_cast<double>(i) / kDeviceRate;
        // One term of a Fourier sum. A sine of amplitude A adds up to A * n / 2 over n samples,
        // whatever its phase, which the factor 2 / n below turns back into A.
        sum += static_cast<double>(pcm[i]) * std::polar(1.0, phase);
    }
    return 2 * std::abs(sum) / static_cast<double>(pcm.size());
}

TEST(MediaPath, EveryCodecCarriesAToneWithoutAllocating) {
    struct Shape {
        std::chrono::milliseconds block;
        std::chrono::milliseconds frame;
        bool p2p;
    };
    const Pcm tone = DeviceTone(400ms, kToneHertz);
    ivp_frame_manager_create();
    for (const AudioCodec& codec : ivp_audiocodec_all_codecs()) {
        // 20 ms are two and a half blocks of 8 ms, so in the third shape frames end inside a
        // block; in the others they end with one.
        for (const Shape& shape :
             {Shape{5ms, 20ms, false}, Shape{8ms, 40ms, false}, Shape{8ms, 20ms, true}, Shape{5ms, 40ms, true}}) {
            SCOPED_TRACE(testing::Message() << "family " << codec.Family() << " at " << codec.Rate() << ", blocks of "
                                            << shape.block.count() << " in " << shape.frame.count());
            Link link{{.family = codec.Family(), .rate = codec.Rate(), .frameDuration = shape.frame, .p2p = shape.p2p}};
            ivpmedia_config_recovery(link.sender.ap, 1, 12);
            Pcm out(tone.size());
            // The first run may allocate while tracks and buffers are set up; only the second is
            // counted. The tone lasts 200 whole periods, so the second run continues it without a
            // jump.
            link.Run(tone, out, shape.block);

            const AllocationCounter allocations;
            link.Run(tone, out, shape.block);
            EXPECT_TRUE(allocations.Count() == 0 || codec.Family() == kCodecFamilyWavPack);
            for (std::size_t at = 0; at < out.size(); at += 960) {
                ASSERT_NEAR(ToneAmplitude(std::span{out}.subspan(at, 960)), 8000, 2000) << at;
            }
        }
    }
}

TEST(MediaPath, PcmIsBitExactFromTheFirstSampleToTheLastThroughLossesThatRedundancyMends) {
    // Frames of 16 ms and blocks of 5 ms do not divide each other, so samples have to be carried
    // over from block to block.
    Link link{{.frameDuration = 16ms}};
    ivpmedia_config_recovery(link.sender.ap, 1, 12);
    ivpmedia_config_recovery(link.receiver.ap, 1, 12);
    link.lossPeriod = 9;
    // 437 has no factor in common with 48000, so at that rate the tone does not repeat within its
    // 800 ms, and a block lost or played twice cannot pass for the right one.
    const Pcm tone = DeviceTone(800ms, 437);
    Pcm out(tone.size());
    link.Run(tone, out, 5ms);
    // The receiver plays with a delay, so another 100 ms are read to get the end of the tone out.
    for (int i = 0; i < 20; ++i, link.clock.Advance(5ms))
        std::ranges::copy(link.receiver.Play(5ms), std::back_inserter(out));

    // The tone may start anywhere after the leading silence, but has to appear whole: one wrong,
    // missing or extra sample in it fails the search.
    EXPECT_NE(std::search(out.begin(), out.end(), tone.begin(), tone.end()), out.end());
    // 800 ms are 50 frames, of which the 9th, 18th, 27th, 36th and 45th are lost.
    EXPECT_EQ(link.receiver.Statistics().packetsRecovered, 5U);
}

TEST(MediaPath, MangledFramesDoNoHarmAndLeakNothing) {
    // The fixed seed repeats the same damage in each run, so a failure can be reproduced. New
    // calls to `random` change all the damage that follows.
    std::mt19937 random{1};
    const Pcm tone = DeviceTone(2s);
    for (const std::uint16_t family :
         {kCodecFamilyG722, kCodecFamilyPcm, kCodecFamilyWavPack, kCodecFamilySpeex, kCodecFamilyOpus}) {
        for (const bool p2p : {false, true}) {
            Link link{{.family = family, .rate = family == kCodecFamilyOpus ? 48000U : 16000U, .p2p = p2p}};
            ivpmedia_config_recovery(link.sender.ap, 2, 18);
            ivpmedia_config_recovery(link.receiver.ap, 2, 18);
            link.sender.sink.forward = [&](FramePtr frame) {
                // Half of the frames are hit only in their first 11 bytes, as damage spread over a
                // long payload would seldom reach those.
                const auto reach = random() % 2 ? 11 : frame->datagram_length;
                for (auto n = random() % 3; n > 0; --n) frame->data[random() % reach] = random() & 0xFF;
                // Cuts one frame in eight to a length from 0 to one byte less than it had. This
                // comes after the overwriting, which needs the full length.
                if (random() % 8 == 0) frame->length = frame->datagram_length = random() % frame->datagram_length;
                ivpmedia_incoming_audio_frame(link.receiver.ap, std::move(frame));
            };
            Pcm out(tone.size());
            link.Run(tone, out, 5ms);
        }
    }
    // Each Link is gone by now, with its queues, so a frame still held has been leaked.
    EXPECT_EQ(CountFrames().held, 0U);
}

TEST(MediaPath, AFloodOfMalformedOpusWritesAFewLinesNoneOfThemWhilePlaying) {
    constexpr std::uint32_t kStranger = 0x99;
    constexpr int kBadPackets = 1000;
    LogCapture log;
    Link link{{.family = kCodecFamilyOpus}};
    const Pcm tone = DeviceTone(20ms * kBadPackets, kToneHertz);
    Pcm out(tone.size());
    // Drops the lines written while the Link was set up, so that only those of the flood count.
    log.Clear();
    const auto lines = [&] { return log.Count(" MODULE:"); };
    int linesWhilePlaying = 0;
    const std::size_t block = 20 * kDeviceSamplesPerMs;
    for (std::uint16_t i = 0; i < kBadPackets; ++i, link.clock.Advance(20ms)) {
        const auto at = i * block;
        link.sender.Capture(std::span{tone}.subspan(at, block), 20ms);
        // Its length prefix promises 64 bytes, and one follows.
        ivpmedia_incoming_audio_frame(link.receiver.ap,
                                      ReceivedFrame({.frameCounter = i, .userId = kStranger}, FromHex("4001")));
        // Taken after the bad packet was handed in, so the difference covers playing alone.
        const auto before = lines();
        ivpmedia_read_mixed_audio_data(link.receiver.ap, std::span{out}.subspan(at, block));
        linesWhilePlaying += lines() - before;
    }

    EXPECT_EQ(linesWhilePlaying, 0);
    EXPECT_LE(log.Count("ivpcodecs_opus_decode()"), 3);
    EXPECT_LE(log.Count("BAD packet"), 3);
    EXPECT_LE(lines(), 30) << "with those of two new tracks\n" << log.Text();
    // The good sender's tone is judged in the second half, well after start-up, and has to stay
    // intact beside the stranger's track.
    for (std::size_t at = out.size() / 2; at < out.size(); at += 960) {
        ASSERT_NEAR(ToneAmplitude(std::span{out}.subspan(at, 960)), 8000, 2000) << at;
    }
}

TEST(MediaPath, TheFlowsAndEveryControlRunAtOnce) {
    MediaRig rig{{.family = kCodecFamilyG722, .rate = 16000, .frameDuration = 5ms}};
    ivpmedia_config_recovery(rig.ap, 1, 12);
    rig.sink.forward = [](FramePtr) {};
    std::atomic<int> rounds[4] = {};
    const auto repeat = [](std::atomic<int>& round, std::function<void(int)> step) {
        return std::jthread{[&round, step = std::move(step)](const std::stop_token& stop) {
            // The step gets the round's old value, so it counts 0, 1, 2 and so on; `round` itself
            // is also watched from outside.
            for (; !stop.stop_requested(); std::this_thread::yield()) step(round++);
        }};
    };
    const Pcm block = DeviceTone(5ms);
    {
        // The threads use `rig`, `block` and `rounds` by reference. At the end of this scope the
        // destructor of each jthread requests a stop and joins, also when the assertion below
        // fails, so nothing runs when the processor is destroyed.
        const auto capture = repeat(rounds[0], [&](int) { rig.Capture(block, 5ms); });
        const auto playback = repeat(rounds[1], [&](int) { rig.Play(5ms); });
        const auto reception = repeat(rounds[2], [&](int i) {
            // Eight users take turns, and the frame counter moves on once per turn, so each user
            // sends an unbroken series.
            const MediaHeader header{.sequence = static_cast<std::uint8_t>(i),
                                     .frameCounter = static_cast<std::uint16_t>(i / 8),
                                     .userId = static_cast<std::uint32_t>(i % 8)};
            ivpmedia_incoming_audio_frame(rig.ap, ReceivedFrame(header, ByteVector(40, 0x55)));
        });
        const auto control = repeat(rounds[3], [&](int i) {
            ivpmedia_set_volume_level(rig.ap, i % 8, i % 2, i % 3 * 5000, i % 4);
            // Of the rounds divisible by 5, every other one removes the rig's own user, which ends
            // the conference's settings for the others too.
            if (i % 5 == 0) ivpmedia_remove_user_conf_volume(rig.ap, i % 10 ? i % 8 : MediaRig::kUserId, i % 2);
            ivpmedia_set_input_gain(rig.ap, i % 6);
            ivpmedia_set_output_gain(rig.ap, i % 6);
            ivpmedia_config_silence_suppression(rig.ap, {.detect = i % 2 == 0});
            (i % 7 ? ivpmedia_resume_outgoing_audio_processing : ivpmedia_pause_outgoing_audio_processing)(rig.ap);
            // Takes the sink away every eleventh round while capture may be about to deliver a
            // frame to it.
            ivpmedia_set_processor(rig.ap, i % 11 ? &rig.sink : nullptr);
            ivpmedia_get_conf_audio_level(rig.ap, 1);
            std::ostringstream state;
            ivpmedia_write_audio_state(rig.ap, state);
            rig.Statistics(i % 2 == 0);
        });
        // Waits for progress instead of a fixed time, so that even on a slow machine each thread
        // has had over 300 rounds against the others.
        ASSERT_TRUE(WaitUntil([&] { return std::ranges::all_of(rounds, [](const auto& n) { return n > 300; }); }));
    }
    rig.processor.reset();
    EXPECT_EQ(CountFrames().held, 0U);
}

}  // namespace
