/*
 * Drives captured audio through the outgoing path of a media processor and checks the datagrams,
 * result codes and voice notices that come out. Most tests build a MediaRig, change a setting,
 * call Capture with tones or silence, and then read what the sink recorded. The frame counter goes
 * on for frames that are not sent while the sequence does not, and several tests use the
 * difference to see what was held back. A few also hand frames to the incoming side.
 */
#include <gtest/gtest.h>
#include <opus.h>

#include <algorithm>
#include <sstream>

#include "media/support/media_rig.h"
#include "support/hex.h"
#include "support/log_capture.h"

using namespace std::chrono_literals;

namespace {

using Mode = ivpmedia_silence_suppress_mode_;

Pcm Silence(std::chrono::milliseconds duration) {
    return DeviceTone(duration, 0, 0);
}

// The span points into `datagram`, which must outlive it. Whatever follows the header is taken as
// payload, so this suits datagrams without redundancy sections.
ByteSpan PayloadOf(const ByteVector& datagram) {
    return ByteSpan{datagram}.subspan(kMediaHeaderSize);
}

TEST(Transmit, WritesTheHeaderAndJoinsTheBlocksOfOneFrameDuration) {
    MediaRig rig{{.frameDuration = 2ms}};
    ivpmedia_config_transmission(rig.ap, {.localCallNumber = 0x8123,
                                          .userId = 0xA1B2C3D4,
                                          .networkQuality = 5,
                                          .userType = 6,
                                          .setPacketEnergyAlwaysNonZero = true});
    // A block that leaves the frame unfinished gives 0, and the one that completes it gives 1.
    EXPECT_EQ(rig.Capture(Silence(1ms), 1ms), 0);
    EXPECT_EQ(rig.Capture(Silence(1ms), 1ms), 1);
    EXPECT_EQ(rig.Capture(Silence(2ms), 1ms), 1);

    ASSERT_EQ(rig.sink.datagrams.size(), 2U);
    // Two milliseconds are 96 samples, or 192 bytes. The length field leaves out the first five
    // bytes of the header, hence 17 + 192 - 5 = 204 = 0x00cc. The call number 0x8123 goes out
    // without its top bit, and the energy of pure silence is raised to 1 by the setting above.
    EXPECT_EQ(rig.sink.datagrams[0].size(), 17U + 192);
    EXPECT_EQ(Hex(ByteSpan{rig.sink.datagrams[0]}.first(17)),
              Hex(FromHex("0123 00 00cc 0000 05 06 0000 a1b2c3d4 0001")));
    EXPECT_EQ(Hex(ByteSpan{rig.sink.datagrams[1]}.first(7)), Hex(FromHex("0123 01 00cc 0001")));
    EXPECT_EQ(rig.Statistics().packetsOutgoing, 2U);
}

TEST(Transmit, PacketEnergyWeighsTheNewestBlocksMost) {
    MediaRig rig;
    Pcm square(960);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = i % 2 ? 6000 : -6000;
    rig.Capture(square, 20ms);
    rig.Capture(Silence(60ms), 20ms);

    // One block per frame gives the weights 1, 2 and 3.
    const int expected[] = {3000, 2000, 1000, 0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(rig.sink.Header(i).energy, expected[i], 15) << i;
}

TEST(Transmit, BlocksOfAnyLengthAreCutIntoWholeFrames) {
    // The 240 ms make exactly twelve frames of 960 samples. At 437 Hz a frame holds 8.74 periods,
    // so neighbouring frames differ and a cut in the wrong place shows.
    const Pcm tone = DeviceTone(240ms, 437);
    MediaRig rig;
    std::span<const std::int16_t> rest = tone;
    for (std::size_t i = 0; !rest.empty(); ++i) {
        // The sizes include a single sample, less than a frame, exactly two frames and more than
        // three, so one call may complete none or several.
        constexpr std::size_t kSizes[] = {384, 240, 240, 1, 1920, 500, 480, 2935};
        const auto block = rest.first(std::min(kSizes[i % std::size(kSizes)], rest.size()));
        EXPECT_GE(ivpmedia_process_outgoing_audiodata(rig.ap, PcmBlock(block)), 0);
        rest = rest.subspan(block.size());
    }

    ASSERT_EQ(rig.sink.datagrams.size(), 12U);
    for (std::size_t i = 0; i < 12; ++i) {
        const auto expected = PcmBlock(std::span{tone}.subspan(i * 960, 960));
        EXPECT_TRUE(std::ranges::equal(PayloadOf(rig.sink.datagrams[i]), expected->Payload())) << i;
    }
}

TEST(Transmit, OpusIsCodedInTheAgreedFramesThatBareLibopusReads) {
    MediaRig rig{{.family = kCodecFamilyOpus}};
    // 480 samples are 10 ms, so a frame of 20 ms holds two Opus packets, each behind one byte that
    // gives its length.
    rig.sink.frameTime = 480;
    rig.Capture(DeviceTone(40ms), 5ms);

    ASSERT_EQ(rig.sink.datagrams.size(), 2U);
    for (ByteReader in{PayloadOf(rig.sink.datagrams[1])}; in.Remaining() > 0;) {
        const auto packet = in.Bytes(in.U8());
        ASSERT_TRUE(in.Ok());
        EXPECT_EQ(opus_packet_get_nb_samples(packet.data(), static_cast<int>(packet.size()), 48000), 480);
    }
}

TEST(Transmit, RefusesWhatItCannotSend) {
    const Pcm tone = DeviceTone(60ms);
    const auto bare = ivpmedia_direct_ap_create(false);
    const auto send = [&] { return ivpmedia_process_outgoing_audiodata(*bare, PcmBlock(std::span{tone}.first(960))); };
    // Each step below removes one obstacle and meets the next, so the order of these calls
    // matters: no frame, no transmission settings, no outgoing path, and at last a frame that is
    // accepted.
    EXPECT_EQ(ivpmedia_process_outgoing_audiodata(*bare, nullptr), kMediaNoFrame);
    EXPECT_EQ(send(), kMediaNotConfigured);
    ivpmedia_config_transmission(*bare, {});
    EXPECT_EQ(send(), kMediaNoOutgoingPath);
    ivpmedia_config_audio_processing_without_codec(*bare, MediaDirection::Outgoing, 20ms, 48000, 1, {}, false);
    EXPECT_EQ(send(), 1) << "a missing sink is no error";

    for (const MediaRigSettings& unusable : {MediaRigSettings{.frameDuration = 0ms}, MediaRigSettings{.rate = 44100},
                                             MediaRigSettings{.frameDuration = 24h}, MediaRigSettings{.family = 4}}) {
        MediaRig rig{unusable};
        EXPECT_EQ(rig.Capture(tone, 20ms), kMediaNoOutgoingPath);
        ivpmedia_incoming_audio_frame(rig.ap, ReceivedPcmFrame({}, std::span{tone}.first(960)));
        EXPECT_EQ(rig.Statistics().packetsIncoming, 0U);
    }

    // A frame of 60 ms is 2880 samples, or 5760 bytes. The third block completes it and gets the
    // error, and nothing is sent.
    MediaRig tooLong{{.frameDuration = 60ms}};
    EXPECT_EQ(tooLong.Capture(tone, 20ms), kMediaPayloadTooLong);
    EXPECT_TRUE(tooLong.sink.datagrams.empty());
}

TEST(Transmit, WithoutItsCodersAudioIsDroppedNotPassedOnRaw) {
    const auto* row = ivp_audio_codec_retrieve(ivp_audio_codec_get_id(48000, kCodecFamilyOpus));
    // Installed before the rig, so its paths get null whenever they ask for an encoder or a
    // decoder.
    const CodecReplacement broken{
        *row, [](const CodecCreators&) {
            return CodecCreators{[](auto*) { return nullptr; }, [](auto*) { return nullptr; }};
        }};
    MediaRig rig{{.family = kCodecFamilyOpus}};
    EXPECT_EQ(rig.Capture(DeviceTone(40ms), 20ms), 0);
    EXPECT_TRUE(rig.sink.datagrams.empty());
    ivpmedia_incoming_audio_frame(rig.ap, ReceivedPcmFrame({}, DeviceTone(20ms)));
    // Play fills its buffer with -1 beforehand, so zeros here mean that the mixer wrote silence,
    // and did not play the raw samples just received.
    EXPECT_EQ(rig.Play(20ms), Silence(20ms));
}

TEST(Transmit, APauseDropsTheFrameBegunAndShowsInTheFrameCounter) {
    MediaRig rig;
    rig.Capture(DeviceTone(30ms), 10ms);
    ivpmedia_pause_outgoing_audio_processing(rig.ap);
    rig.Capture(DeviceTone(70ms), 10ms);
    std::ostringstream state;
    ivpmedia_write_audio_state(rig.ap, state);
    // One frame was sent, and the 10 ms begun after it were dropped by the pause. The 70 ms
    // captured while paused count as three more frames and one block, which gives 4 and 1.
    EXPECT_EQ(state.str(),
              "\n\nTX Track:\n  codec: 40000000bb8000\n  seq: 4\n\n  block_count: 1\n\nRX Tracks:\n  None\n");

    ivpmedia_resume_outgoing_audio_processing(rig.ap);
    rig.Capture(Silence(20ms), 10ms);
    ASSERT_EQ(rig.sink.datagrams.size(), 2U);
    EXPECT_EQ(rig.sink.Header(1).sequence, 1);
    EXPECT_EQ(rig.sink.Header(1).frameCounter, 4);
    // All 1920 bytes are silence, so the tone block left over from the pause did not get into this
    // frame.
    EXPECT_EQ(std::ranges::count(PayloadOf(rig.sink.datagrams[1]), 0), 1920);
}

TEST(Transmit, SilenceIsSuppressedAfterItsDeadBandAndNoticesAlternate) {
    // Blocks of 8 ms do not divide a frame of 20 ms, so some of them straddle two frames.
    for (const auto block : {5ms, 8ms}) {
        MediaRig rig;
        const SilenceConfig config{.threshold = 500, .silenceDeadband = 120ms, .detect = true, .mode = Mode::Energy};
        ivpmedia_config_silence_suppression(rig.ap, config);
        rig.Capture(Silence(200ms), block);
        EXPECT_TRUE(rig.sink.datagrams.empty());
        rig.Capture(DeviceTone(200ms), block);
        ASSERT_EQ(rig.sink.datagrams.size(), 10U);
        // The 200 ms of silence before the tone were not sent, but counted as frames 0 to 9.
        EXPECT_EQ(rig.sink.Header(0).frameCounter, 10);
        rig.Capture(Silence(400ms), block);
        // The dead band of 120 ms spans six frames. Its last block already counts as silence, so
        // the sixth frame is held back and five join the ten sent before.
        EXPECT_EQ(rig.sink.datagrams.size(), 15U) << "all but the last block of the dead band";
        EXPECT_EQ(rig.sink.notices, "SVS");

        ivpmedia_config_silence_suppression(rig.ap, {});
        rig.Capture(Silence(80ms), block);
        EXPECT_EQ(rig.sink.notices, "SVSV") << "switching off ends the silence";
        EXPECT_EQ(rig.sink.datagrams.size(), 19U);
    }
}

TEST(Transmit, DetectionAloneSendsEverything) {
    MediaRig rig;
    ivpmedia_config_silence_suppression(rig.ap, {.threshold = 500, .detect = true});
    rig.Capture(Silence(40ms), 5ms);
    rig.Capture(DeviceTone(40ms), 5ms);
    EXPECT_EQ(rig.sink.notices, "SV");
    EXPECT_EQ(rig.sink.datagrams.size(), 4U);
}

TEST(Transmit, TheEncoderCanDecideWhatIsSilence) {
    MediaRig rig{{.family = kCodecFamilyOpus, .opus = {.bitRateKbps = 16, .vbr = true, .dtx = true}}};
    ivpmedia_config_silence_suppression(rig.ap, {.detect = true, .mode = Mode::Codec});
    rig.Capture(Silence(2s), 8ms);
    EXPECT_LT(rig.sink.datagrams.size(), 30U);
    rig.Capture(DeviceTone(200ms), 8ms);
    EXPECT_EQ(rig.sink.notices.front(), 'S');
    EXPECT_EQ(rig.sink.notices.back(), 'V');
    // The 2 s of silence and 200 ms of tone make 110 frames, sent or not, so the last is number
    // 109.
    EXPECT_EQ(rig.sink.Header(rig.sink.datagrams.size() - 1).frameCounter, 109);
}

TEST(Transmit, AReportedSilenceEndsAtTheNextVoiceThoughDetectionWasSwitchedOffSince) {
    struct Case {
        const char* name;
        Mode mode;
        std::chrono::milliseconds silence;
        std::chrono::milliseconds block;
        MediaRigSettings rig;
    };
    const MediaRigSettings dtxOpus{.family = kCodecFamilyOpus, .opus = {.bitRateKbps = 16, .vbr = true, .dtx = true}};
    const Case cases[] = {
        {"by energy", Mode::Energy, 20ms, 5ms, {}},
        {"by the codec", Mode::Codec, 2s, 8ms, dtxOpus},
    };
    for (const Case& each : cases) {
        MediaRig rig{each.rig};
        ivpmedia_config_silence_suppression(rig.ap, {.threshold = 500, .detect = true, .mode = each.mode});
        rig.Capture(Silence(each.silence), each.block);
        ASSERT_EQ(rig.sink.notices, "S") << each.name;

        // The block that takes the new settings is silent too, so it is not the one that ends the silence.
        ivpmedia_config_silence_suppression(rig.ap, {.threshold = 500, .mode = each.mode});
        rig.Capture(Silence(each.block), each.block);
        rig.Capture(DeviceTone(200ms), each.block);
        EXPECT_EQ(rig.sink.notices, "SV") << each.name;
    }
}

TEST(Transmit, TheNoiseFilterWorksOnWholeFramesOfSmallerBlocks) {
    Pcm noise(48000 * 3);
    std::uint32_t state = 1;
    // The shift keeps the upper ten bits, 0 to 1023, so the noise lies between -512 and 511. The
    // generator is fixed, so both the filtered and the unfiltered run get the same samples.
    for (auto& sample : noise) sample = static_cast<std::int16_t>(((state = state * 1664525 + 1013904223) >> 22) - 512);
    const auto lastFrameMagnitude = [&](bool denoise, bool thenAFailure = false) {
        MediaRig rig{{.rate = 16000}};
        ivpmedia_config_dsp_filtering(rig.ap, {.frameDuration = 20ms, .rate = 16000, .denoise = denoise});
        if (thenAFailure) {
            const LogCapture log{2 | 16};
            ivpmedia_config_dsp_filtering(rig.ap, {.frameDuration = 20ms, .rate = 999, .denoise = true});
            EXPECT_TRUE(log.Contains("ivpmedia_config_nf() dsp filter creation FAILED, the previous one stays"));
            EXPECT_FALSE(log.Contains("dsp filter created"));
        }
        rig.Capture(noise, 5ms);
        EXPECT_EQ(rig.sink.datagrams.size(), 150U);
        // The last of 150 frames is measured, so the filter has heard almost three seconds of the
        // same noise by then.
        const auto frame = ReceivedFrame(rig.sink.datagrams.back());
        int sum = 0;
        for (const int sample : frame->Samples()) sum += std::abs(sample);
        return sum;
    };
    const int unfiltered = lastFrameMagnitude(false);
    EXPECT_LT(lastFrameMagnitude(true), unfiltered / 2);
    EXPECT_LT(lastFrameMagnitude(true, true), unfiltered / 2) << "a filter that cannot be made replaces none";
}

TEST(Transmit, RawFramesPassInBothDirections) {
    MediaRig rig{{.family = kCodecFamilyOpus, .rawFrames = true}};
    const auto coded = FromHex("c0ffee");
    EXPECT_EQ(ivpmedia_process_outgoing_audiodata(rig.ap, ReceivedFrame({.frameCounter = 9, .userId = 5}, coded)), 1);
    ASSERT_EQ(rig.sink.datagrams.size(), 1U);
    // The call number is the rig's, but the frame counter 9 and the user 5 are those of the frame
    // handed in. The length is 17 + 3 - 5 = 15 = 0x000f.
    EXPECT_EQ(Hex(rig.sink.datagrams[0]), Hex(FromHex("0007 00 000f 0009 00 00 0000 00000005 0000 c0ffee")));

    ivpmedia_incoming_audio_frame(rig.ap, ReceivedFrame({.userId = 1}, FromHex("00")));
    ivpmedia_incoming_audio_frame(rig.ap, ReceivedFrame(rig.sink.datagrams[0]));
    Pcm out(48);
    // Coded bytes cannot be mixed into samples, so this way of reading fails. The other hands out
    // the frame itself and returns its size; of the two frames received it gives the later one,
    // and then nothing.
    EXPECT_EQ(ivpmedia_read_mixed_audio_data(rig.ap, out), -1);
    FramePtr block;
    ASSERT_EQ(ivpmedia_read_mixed_audio_data_no_copy(rig.ap, block, 0), 3);
    EXPECT_EQ(Hex(block->Payload()), "c0ffee");
    EXPECT_EQ(ivpmedia_read_mixed_audio_data_no_copy(rig.ap, block, 0), 0);
}

}  // namespace
