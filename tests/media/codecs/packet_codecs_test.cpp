// The two codecs whose units have a framing of their own.

#include <opus.h>

#include "coding.h"
#include "media/codecs/opus_codec.h"
#include "media/codecs/wavpack_codec.h"
#include "support/fresh_process.h"
#include "support/hex.h"
#include "support/temp_dir.h"

namespace {

// The configuration lives only for this call, so the encoder must take what it needs before it
// returns.
std::unique_ptr<AudioEncoder> OpusWith(ivpcodecs_specific_config_ settings) {
    const ivpcodecs_codec_config_ config{settings};
    return ivpcodecs_opus_enc_create(&config);
}

// Each unit is a length prefix and then a plain Opus packet, which libopus must decode to the same
// samples as our decoder. At 60 ms a unit, 32 kbit/s make 240 bytes, 40 make 300 and 170 make
// 1275. The prefixes fit these: 0xf0 is 240, 0xfc and 0x0c give 252 + 4 * 12 = 300, and 0xff, 0xff
// and 0 give 255 + 4 * 255 = 1275.
TEST(Opus, BareLibopusDecodesWhatFollowsThePrefix) {
    struct Case {
        std::uint32_t kbps;
        const char* prefix;
        int length;
    };
    for (const Case& each : {Case{32, "f0", 240}, Case{40, "fc0c", 300}, Case{170, "ffff00", 1275}}) {
        const auto encoder = OpusWith({.bitRateKbps = each.kbps});
        const std::unique_ptr<OpusDecoder, void (*)(OpusDecoder*)> bare{opus_decoder_create(48000, 1, nullptr),
                                                                        opus_decoder_destroy};
        const auto ours = ivpcodecs_opus_dec_create();
        const Samples tone = Tone(1000, 48000, 2880);
        const ByteVector prefix = FromHex(each.prefix);
        Samples out(2880);
        // Both decoders keep state and see the same packets in the same order, so their samples
        // must be equal, not just close. The amplitude is taken from the fifth unit, after the
        // start-up.
        for (int i = 0; i < 5; ++i) {
            const ByteVector unit = EncodeAll(*encoder, tone, 2880);
            ASSERT_EQ(unit.size(), prefix.size() + each.length);
            ASSERT_EQ(Hex(std::span{unit}.first(prefix.size())), each.prefix);
            ASSERT_EQ(opus_decode(bare.get(), unit.data() + prefix.size(), each.length, out.data(), 2880, 0), 2880);
            EXPECT_EQ(DecodeAll(*ours, unit), out);
        }
        EXPECT_NEAR(AmplitudeAt(1000, 48000, out), 8000, 400);
    }
    // A rate of zero gives no encoder at all.
    EXPECT_EQ(OpusWith({.bitRateKbps = 0}), nullptr);
}

// Wideband ends at 8000 Hz, so a tone of 12000 Hz would vanish if the default settings limited the
// band.
TEST(Opus, WithoutSettingsTheEncoderKeepsWhatLiesAboveWideband) {
    const auto encoder = ivpcodecs_opus_enc_create(nullptr);
    const auto decoder = ivpcodecs_opus_dec_create();
    const Samples tone = Tone(12000, 48000, 960);
    Samples out;
    // Each round overwrites `out`, so only the last of the 25 units is measured.
    for (int i = 0; i < 25; ++i) out = DecodeAll(*decoder, EncodeAll(*encoder, tone, 960));
    EXPECT_NEAR(AmplitudeAt(12000, 48000, out), 8000, 2000);
}

TEST(Opus, PrefixAndPacketTogetherFitTheBuffer) {
    // At 120 kbit/s a block of 20 ms would take 300 bytes before its prefix, so none of these
    // rooms is enough and the packet has to shrink. The sizes around 252 lie where the prefix
    // grows from one byte to two.
    for (const std::size_t room : {0, 1, 251, 252, 253, 254, 300}) {
        ByteVector unit(room);
        const int size = OpusWith({.bitRateKbps = 120})->encode(Noise(960, 9000), unit);
        ASSERT_LE(size, static_cast<int>(room));
        // There is no room for a prefix and even one byte of packet, so there is nothing to
        // decode.
        if (room < 2) continue;
        unit.resize(size);
        EXPECT_EQ(DecodeAll(*ivpcodecs_opus_dec_create(), unit).size(), 960U);
    }
}

TEST(Opus, RefusesBadPrefixes) {
    Samples out(960);
    // A length of zero, a length of five with three bytes after it, a prefix that breaks off, and
    // one that runs on far beyond what a packet's length needs.
    for (const char* payload : {"00 f8", "05 f8fffe", "fc", "ffffffffffffffffffffffffffffffffffffffff00"}) {
        EXPECT_EQ(ivpcodecs_opus_dec_create()->decode(FromHex(payload), out), DecodeResult{kCodecRefused}) << payload;
    }
}

TEST(Opus, ConcealsAsMuchAsTheLastGoodPacketHeldAndTheBufferHolds) {
    const auto encoder = OpusWith({.bitRateKbps = 64});
    const auto decoder = ivpcodecs_opus_dec_create();
    Samples out(960);
    // Before the first packet there is nothing to continue from.
    EXPECT_LE(decoder->decode_missed({}, out, false).samples, 0);

    DecodeAll(*decoder, EncodeAll(*encoder, Tone(1000, 48000, 4800), 480));
    // This packet holds 60 ms and does not fit the 960 samples of `out`. Its refusal must not
    // change the 10 ms remembered from the last good one, so 480 samples are concealed next.
    EXPECT_EQ(decoder->decode(EncodeAll(*encoder, Samples(2880), 2880), out).samples, kCodecRefused);
    EXPECT_EQ(decoder->decode_missed({}, out, false), DecodeResult{480});
    // Concealment has to carry the tone on; silence would pass the check of the length alone.
    EXPECT_GT(Rms(std::span{out}.first(480)), 2000);
    // Concealed audio comes in steps of 2.5 ms, which is 120 samples, so 250 are rounded down to
    // 240.
    EXPECT_EQ(decoder->decode_missed({}, std::span{out}.first(250), false), DecodeResult{240});
    // With the last argument true a copy is wanted, and without a packet there is none.
    EXPECT_EQ(decoder->decode_missed({}, out, true), DecodeResult{});
}

TEST(Opus, RecoversALostPacketOnlyFromOneThatCarriesItsCopy) {
    const Samples speech = Speech(48000);
    for (const bool fec : {false, true}) {
        const auto encoder = OpusWith({.bitRateKbps = 32, .fec = fec});
        const auto decoder = ivpcodecs_opus_dec_create();
        int recovered = 0;
        Samples out(960);
        for (std::size_t i = 0; i < 100; ++i) {
            const ByteVector unit = EncodeAll(*encoder, std::span{speech}.subspan(i * 960, 960), 960);
            // Units with an even number count as lost. The encoder has coded them all the same, so
            // its state matches a real stream.
            if (i % 2 == 0) continue;
            // The copy of the lost unit is asked for before the unit itself is decoded, in the
            // order in which they sound. The result is either nothing or a full 20 ms.
            const DecodeResult result = decoder->decode_missed(unit, out, true);
            EXPECT_TRUE(result == DecodeResult{} || result == (DecodeResult{960, unit.size()}));
            // Quiet results are not counted, so silence cannot pass for recovered speech. At most
            // 50 of the 100 units can count.
            recovered += result.samples > 0 && Rms(out) > 100 ? 1 : 0;
            decoder->decode(unit, out);
        }
        EXPECT_TRUE(fec ? recovered > 20 : recovered == 0) << recovered;
    }
}

TEST(Opus, SilenceLastsThroughComfortNoiseUntilSpeech) {
    const auto encoder = OpusWith({.bitRateKbps = 24, .vbr = true, .dtx = true});
    const Samples hiss = Noise(960, 2);
    // The encoder needs some quiet units before it reports silence, so this runs until it does,
    // for 100 at most.
    for (int i = 0; i < 100 && !encoder->is_silent(); ++i) EncodeAll(*encoder, hiss, 960);

    int updates = 0;
    for (int i = 0; i < 100; ++i) {
        // During silence a unit of more than two bytes, prefix included, carries new comfort
        // noise. The check of `updates` after the loop proves that such units did occur while the
        // encoder stayed silent.
        updates += EncodeAll(*encoder, hiss, 960).size() > 2 ? 1 : 0;
        ASSERT_TRUE(encoder->is_silent()) << i;
    }
    EXPECT_GT(updates, 0);
    EncodeAll(*encoder, std::span<const std::int16_t>{Speech(48000)}.first(9600), 960);
    EXPECT_FALSE(encoder->is_silent());
}

TEST(WavPack, DecodesPacketsOfAnOlderLibraryExactly) {
    const std::string packets = FileText(TestsPath("data/wavpack-packets.bin"));
    const Samples expected = SamplesOf(FileText(TestsPath("data/wavpack-decoded.s16le")));
    ASSERT_EQ(expected.size(), 4800U);
    const auto decoder = ivpcodecs_wavpack_dec_create();
    EXPECT_EQ(DecodeAll(*decoder, AsBytes(packets)), expected);

    // A short buffer gets the start of the block, and the packet is used up all the same.
    Samples start(50);
    // The decoder has already been through all the packets. It still gives the first one's samples
    // unchanged below, so nothing carries over from packet to packet.
    const DecodeResult whole = decoder->skip(AsBytes(packets));
    EXPECT_EQ(whole.samples, 192);
    EXPECT_EQ(decoder->decode(AsBytes(packets), start), (DecodeResult{50, whole.consumed}));
    EXPECT_EQ(start, Samples(expected.begin(), expected.begin() + 50));
}

TEST(WavPack, KeepsTonesAbove35DbWhateverTheirLowBits) {
    using Shape = int (*)(int);
    // The samples as they are, with the low three bits cleared, with the low two bits set, and
    // with the lowest bit copied from the one above it, which turns 6 into 7 and 5 into 4. The
    // plus signs turn the lambdas into plain function pointers, so that the list has one type.
    for (const Shape shape : {+[](int s) { return s; }, +[](int s) { return s & ~7; }, +[](int s) { return s | 3; },
                              +[](int s) { return (s & ~1) | (s >> 1 & 1); }}) {
        for (const std::size_t block : {120, 384, 960}) {
            Samples tone = Tone(440, 24000, 9600);
            for (auto& sample : tone) sample = static_cast<std::int16_t>(shape(sample));
            const ByteVector payload = EncodeAll(*ivpcodecs_wavpack_enc_create(), tone, block);
            EXPECT_EQ(Hex(std::span{payload}.subspan(12, 4)), "48020020");
            // Less than ten bits a sample: under 12000 bytes for the 9600 samples, which take
            // 19200 as PCM.
            EXPECT_LT(payload.size(), tone.size() * 5 / 4);
            EXPECT_GT(SignalToNoiseDb(tone, DecodeAll(*ivpcodecs_wavpack_dec_create(), payload)), 35) << block;
        }
    }
}

// The coding is lossy, but zeros must come back as exact zeros.
TEST(WavPack, LeavesSilenceSilent) {
    const Samples silence(960);
    EXPECT_EQ(DecodeAll(*ivpcodecs_wavpack_dec_create(), EncodeAll(*ivpcodecs_wavpack_enc_create(), silence, 240)),
              silence);
}

// Each sample is divided by 256, dropping the remainder, and held within -127 to 127. So -1
// becomes 0, -257 becomes -1 (ff), and -32768 becomes -127 (81), which comes back as -127 * 256 =
// -32512. With 16 bytes of header and 17 samples the packet has 33 bytes, and three more fill it
// up to 36.
TEST(WavPack, FallsBackToEightBitsWhenABlockCodesBadly) {
    Samples pcm{-1, -257, 256, 32767, -32768};
    pcm.resize(17);
    const ByteVector packet = EncodeAll(*ivpcodecs_wavpack_enc_create(), pcm, pcm.size());
    EXPECT_EQ(packet, FromHex("1c000000 0300 0100 11000000 48020020 00ff017f81 000000000000000000000000 000000"));
    Samples restored{0, -256, 256, 32512, -32512};
    restored.resize(17);
    EXPECT_EQ(DecodeAll(*ivpcodecs_wavpack_dec_create(), packet), restored);
}

TEST(WavPack, RefusesWhatDoesNotFitAPacket) {
    const auto encoder = ivpcodecs_wavpack_enc_create();
    ByteVector out(4000);
    // One sample above the limit of 4096 is refused outright.
    EXPECT_EQ(encoder->encode(Samples(4097), out), kCodecRefused);
    // This count is allowed, but loud noise codes badly, and even eight bits a sample would take
    // 16 + 4096 bytes, more than the 4000 there are.
    EXPECT_EQ(encoder->encode(Noise(4096, 9000), out), kCodecFailed);
    // The room is judged before the result is known: these few silent samples would need far less
    // than 1499 bytes.
    EXPECT_EQ(encoder->encode(Samples(240), std::span{out}.first(1499)), kCodecFailed);
}

TEST(WavPack, SaysWhatItRefusedOnceAndOnlyWhenAskedToReport) {
    // Once in the life of the process, which the tests before may have used up.
    InAFreshProcess([] {
        const ByteVector packet = FromHex("18000000 0400 0100 08000000 48020020" + std::string(32, '0'));
        const auto decoder = ivpcodecs_wavpack_dec_create();
        Samples out(100);
        testing::internal::CaptureStdout();
        // Decoding a thousand bad packets prints nothing; the refusal is only remembered for
        // ReportRefusals.
        for (int i = 0; i < 1000; ++i) EXPECT_EQ(decoder->decode(packet, out), DecodeResult{});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // As on the playback thread.

        testing::internal::CaptureStdout();
        decoder->ReportRefusals();
        // The second call adds nothing, as the single message below shows.
        decoder->ReportRefusals();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "FAILED: bad header !!");
    });
}

TEST(WavPack, RefusesMalformedHeaders) {
    const auto decode = [](const std::string& header) {
        const ByteVector packet = FromHex(header + "48020020" + std::string(32, '0'));
        Samples out(100);
        const auto decoder = ivpcodecs_wavpack_dec_create();
        // Skipping must judge a packet just as decoding does, or a stream would be cut at
        // different places.
        EXPECT_EQ(decoder->skip(packet), decoder->decode(packet, out));
        return decoder->decode(packet, out);
    };
    // The sound header that the others vary. Its size field of 0x18 leaves out the first eight
    // bytes, so the packet has 24 + 8 = 32: 16 of header and one for each of the 16 samples.
    EXPECT_EQ(decode("18000000 0000 0100 10000000"), (DecodeResult{16, 32}));
    for (const char* header : {
             "18000000 0400 0100 08000000",  // Too much padding.
             "1c000000 0300 0100 08000000",  // Longer than the input.
             "1a000000 0200 0100 08000000",  // Its padding cut off: it would use up more than it was given.
             "18000000 0100 0100 10000000",  // Fewer bytes than samples.
             "18000000 0000 0100 64000000",  // Far fewer: the samples would be read from beyond the input.
             "16000000 0000 0100 08000000",  // Below the smallest size.
             "18000000 0000 0000 00000300",  // Too many samples.
             "18000000 0000 0100 00000000",  // None.
         }) {
        // An empty result also uses up no input.
        EXPECT_EQ(decode(header), DecodeResult{}) << header;
    }
}

}  // namespace
