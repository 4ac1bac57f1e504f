/*
 * Holds each row of the codec table to the same rules, then checks single codecs against known
 * bytes, the Speex library and ffmpeg. The rows make fresh encoders and decoders, and EncodeAll
 * and DecodeAll carry whole signals through them. Coders keep state from unit to unit, so a test
 * that compares outputs starts with new ones or calls reset. The random input has fixed seeds, so
 * a failure can be repeated.
 */
#include "media/codecs/codec_table.h"

#include <random>

#include "coding.h"
#include "media/codecs/g722_codec.h"
#include "media/codecs/pcm_codec.h"
#include "media/codecs/resampler.h"
#include "media/codecs/speex_codec.h"
#include "support/allocation_counter.h"
#include "support/process.h"

namespace {

constexpr ivpcodecs_codec_config_ kConfig{{.bitRateKbps = 64}};

TEST(CodecTable, FindsRowsByFamilyAndRateAlone) {
    // The rate sits above the low eight bits: 48000 is 0xBB80, which gives the 0xBB8000 at the
    // end.
    EXPECT_EQ(ivp_audio_codec_get_id(48000, kCodecFamilyOpus), 0x0800'0000'00BB'8000U);
    // The last argument is cut to eight bits, so 0x103 leaves 03 and does not spill into the rate.
    EXPECT_EQ(ivp_audio_codec_get_id(8000, kCodecFamilyPcm, 2, 0x103), 0x0040'0002'001F'4003U);
    ASSERT_EQ(ivp_audiocodec_all_codecs().size(), 15U);
    EXPECT_EQ(ivp_audio_codec_retrieve(0x0800'0000'00BB'8000), &ivp_audiocodec_all_codecs()[9]);
    EXPECT_EQ(ivp_audio_codec_retrieve(ivp_audio_codec_get_id(44100, kCodecFamilyPcm)), nullptr);
    EXPECT_EQ(ivp_audio_codec_retrieve(ivp_audio_codec_get_id(8000, 0x4)), nullptr);
    // A row is found only with the third argument left at its default, even when family and rate
    // fit.
    EXPECT_EQ(ivp_audio_codec_retrieve(ivp_audio_codec_get_id(8000, kCodecFamilyPcm, 1)), nullptr);
}

// The replacement takes the real creators and may pass some on, as it does here with the
// decoder's. Only its own row changes, and the end of the scope brings the real encoder back.
TEST(CodecTable, AReplacementLastsAsLongAsItLives) {
    const AudioCodec& row = ivp_audiocodec_all_codecs()[0];
    {
        const CodecReplacement replacement{row, [](const CodecCreators& real) {
                                               return CodecCreators{[](auto) { return nullptr; }, real.dec_create};
                                           }};
        EXPECT_EQ(row.enc_create(nullptr), nullptr);
        EXPECT_NE(row.dec_create(nullptr), nullptr);
        EXPECT_NE(ivp_audiocodec_all_codecs()[1].enc_create(nullptr), nullptr);
    }
    EXPECT_NE(row.enc_create(nullptr), nullptr);
}

TEST(EveryCodec, CarriesAToneInUnitsSentBackToBack) {
    for (const AudioCodec& row : ivp_audiocodec_all_codecs()) {
        SCOPED_TRACE(testing::Message() << std::hex << row.id);
        const int rate = static_cast<int>(row.Rate());
        const Samples tone = Tone(440, rate, rate);
        const Samples heard =
            DecodeAll(*row.dec_create(nullptr), EncodeAll(*row.enc_create(&kConfig), tone, rate / 50));
        ASSERT_EQ(heard.size(), tone.size());
        // The last 100 ms lie past the codec's start-up. They hold 44 whole cycles of 440 Hz, so
        // the amplitude comes out undisturbed by a cut cycle.
        const auto settled = std::span{heard}.last(rate / 10);
        EXPECT_NEAR(AmplitudeAt(440, rate, settled), 8000, 1600);
        // The amplitude looks at 440 Hz alone; the overall level also catches noise at other
        // frequencies.
        EXPECT_NEAR(Rms(settled), Rms(tone), 1200);
        EXPECT_TRUE(row.Family() != kCodecFamilyPcm || heard == tone);
    }
}

TEST(EveryCodec, AllocatesNothingWhileCoding) {
    for (const AudioCodec& row : ivp_audiocodec_all_codecs()) {
        // WavPack is exempt from this rule.
        if (row.Family() == kCodecFamilyWavPack) continue;
        const auto encoder = row.enc_create(&kConfig);
        const auto decoder = row.dec_create(nullptr);
        Samples pcm = Noise(row.Rate() / 50, 3000);
        ByteVector unit(2000);
        // Counting starts here, after the coders and buffers are made. The 2000 bytes hold even
        // plain PCM at 48000: 960 samples of two bytes are 1920.
        const AllocationCounter allocations;
        decoder->decode(std::span{unit}.first(encoder->encode(pcm, unit)), pcm);
        EXPECT_EQ(allocations.Count(), 0U) << std::hex << row.id;
    }
}

TEST(EveryCodec, StaysWithinItsBuffersOnDamagedUnits) {
    std::mt19937 random{1};
    for (const AudioCodec& row : ivp_audiocodec_all_codecs()) {
        const std::size_t frame = row.Rate() / 50;
        const ByteVector good = EncodeAll(*row.enc_create(&kConfig), Tone(700, 8000, frame), frame);
        // One decoder goes through all 300 rounds, so it also has to survive the state that
        // earlier damage left in it.
        const auto decoder = row.dec_create(nullptr);
        for (int round = 0; round < 300; ++round) {
            // Each fourth round cuts the unit to a length from one byte up to the whole.
            ByteVector bad(good.begin(), round % 4 == 0 ? good.begin() + 1 + random() % good.size() : good.end());
            // The damage falls within the first 64 bytes, where a unit's framing is if it has one.
            for (int hit = 0; hit < 2; ++hit) bad[random() % std::min<std::size_t>(bad.size(), 64)] = random();
            // Each third round offers less room than a frame, at times none.
            Samples out(round % 3 == 0 ? random() % frame : frame);
            for (const DecodeResult result : {decoder->decode(bad, out), decoder->decode_missed(bad, out, round % 2)}) {
                // A failure gives zero or a negative count, hence the signed size.
                ASSERT_LE(result.samples, std::ssize(out));
                ASSERT_LE(result.consumed, bad.size());
            }
            ASSERT_LE(decoder->skip(bad).consumed, bad.size());
        }
    }
}

TEST(EveryCodec, RefusesBuffersThatAreTooShort) {
    for (const AudioCodec& row : ivp_audiocodec_all_codecs()) {
        if (row.Family() == kCodecFamilyWavPack || row.Family() == kCodecFamilyOpus) continue;  // These adapt.
        const Samples pcm = Tone(700, 8000, row.Rate() / 50);
        ByteVector unit = EncodeAll(*row.enc_create(nullptr), pcm, pcm.size());
        // One sample too few for decoding, and further down one byte too few for encoding. The
        // whole unit is decoded before pop_back shortens it.
        Samples out(pcm.size() - 1);
        EXPECT_EQ(row.dec_create(nullptr)->decode(unit, out), DecodeResult{kCodecRefused}) << std::hex << row.id;
        unit.pop_back();
        EXPECT_EQ(row.enc_create(nullptr)->encode(pcm, unit), kCodecRefused) << std::hex << row.id;
    }
}

TEST(Pcm, IsLittleEndianOnTheWire) {
    EXPECT_EQ(EncodeAll(*ivpcodecs_pcm_enc_create(), Samples{0x0102, -2}, 2), (ByteVector{0x02, 0x01, 0xFE, 0xFF}));
}

// The sizes must match those announced for quality 5 at 8000, 8 at 16000 and 10 at 32000. A
// quarter of a frame, such as 40 samples instead of 160, fails.
TEST(Speex, TakesWholeFramesOfTheAnnouncedSize) {
    for (const auto& [rate, quality] : {std::pair{8000, 5}, {16000, 8}, {32000, 10}}) {
        const auto encoder = ivpcodecs_speex_enc_create(rate);
        ByteVector unit(200);
        EXPECT_EQ(encoder->encode(Noise(rate / 50, 3000), unit), Speex_Bytes_Per_Frame(quality, rate));
        EXPECT_EQ(encoder->encode(Noise(rate / 200, 3000), unit), kCodecFailed);
    }
    // A size is announced for 24000 even though no encoder can be made for that rate.
    EXPECT_EQ(Speex_Bytes_Per_Frame(8, 24000), 70);
    EXPECT_EQ(ivpcodecs_speex_enc_create(24000), nullptr);
}

std::string Ffmpeg(const std::string& from, const std::string& to, std::string_view input) {
    std::vector<std::string> command{"ffmpeg", "-v", "error", "-f", from};
    // Raw samples have no header, so ffmpeg must be told their rate and channels. These options
    // have to stand before -i to apply to the input.
    if (from == "s16le") command.insert(command.end(), {"-ar", "16000", "-ac", "1"});
    command.insert(command.end(), {"-i", "-", "-f", to, "-"});
    return RunCommand(command, input).output;
}

TEST(G722, EncodesLikeFfmpeg) {
    Samples signal = Speech(16000);
    // G.722 packs two samples into each octet, so an odd last sample is dropped: 5 / 2 * 2 is 4.
    // The parts added below all have even lengths.
    signal.resize(signal.size() / 2 * 2);
    for (const Samples& part : {Noise(32000, 32767), Samples(4000), Noise(8000, 3), Samples(4000, -32768)}) {
        signal.insert(signal.end(), part.begin(), part.end());
    }
    for (const double hertz : {50, 440, 1999, 3900, 4100, 6000, 7990}) {
        // An amplitude of 1e6 is far out of range. Tone clips it, which gives almost a square
        // wave.
        for (const double amplitude : {300.0, 32767.0, 1e6}) {
            const Samples tone = Tone(hertz, 16000, 8000, amplitude);
            signal.insert(signal.end(), tone.begin(), tone.end());
        }
    }

    const auto encoder = ivpcodecs_g722_enc_create();
    const ByteVector ours = EncodeAll(*encoder, signal, 250);
    EXPECT_TRUE(AsText(ours) == Ffmpeg("s16le", "g722", BytesOf(signal)));
    EXPECT_TRUE(DecodeAll(*ivpcodecs_g722_dec_create(), ours) == SamplesOf(Ffmpeg("g722", "s16le", AsText(ours))));

    encoder->reset();
    // After the reset, blocks of 2 samples instead of 250 must give the same octets, so neither
    // old state nor the block size may show.
    EXPECT_TRUE(EncodeAll(*encoder, signal, 2) == ours);
}

TEST(G722, DecodesAnyOctetsLikeFfmpeg) {
    // Long runs and short cycles drive the predictors to their limits.
    std::mt19937 random{3};
    ByteVector octets;
    for (int pattern = 0; pattern < 1500; ++pattern) {
        // Each fifth cycle fills its whole run of 500 octets; the others repeat one to six octets.
        ByteVector cycle(pattern % 5 == 0 ? 500 : 1 + random() % 6);
        // Odd patterns draw from just four octets: 0x04, 0x20, 0x84 and 0xA0.
        for (auto& octet : cycle) octet = pattern % 2 == 0 ? random() : (random() & 0x80) | (random() % 2 ? 4 : 32);
        for (std::size_t i = 0; i < 500; ++i) octets.push_back(cycle[i % cycle.size()]);
    }
    EXPECT_TRUE(DecodeAll(*ivpcodecs_g722_dec_create(), octets) == SamplesOf(Ffmpeg("g722", "s16le", AsText(octets))));
}

TEST(Resampler, KeepsAToneAcrossBlocks) {
    for (const auto& [from, to] : {std::pair{16000, 48000}, {48000, 32000}, {48000, 8000}, {24000, 32000}}) {
        const auto resampler = ivpcodecs_resampler_create(from, to);
        const Samples tone = Tone(1000, from, from / 5);
        Samples out(to / 5);
        // Forty blocks of 5 ms, for instance 80 samples in and 240 out from 16000 to 48000. The
        // filter has to carry its state across the seams, or clicks would spoil the tone.
        for (int block = 0; block < 40; ++block) {
            const auto in = std::span{tone}.subspan(block * from / 200, from / 200);
            ASSERT_EQ(ivpcodecs_resampler_process(*resampler, in, std::span{out}.subspan(block * to / 200)), to / 200);
        }
        EXPECT_NEAR(AmplitudeAt(1000, to, std::span{out}.last(to / 10)), 8000, 40) << from << " to " << to;
        // With room for one sample less than the result, the whole call is refused.
        EXPECT_EQ(ivpcodecs_resampler_process(*resampler, tone, std::span{out}.subspan(1)), -1);
    }
    for (const auto& [from, to] : {std::pair{44100, 48000}, {48000, 44100}, {0, 8000}, {8000, 0}}) {
        EXPECT_EQ(ivpcodecs_resampler_create(from, to), nullptr);
    }
}

}  // namespace
