/*
 * Tests the simulated audio driver, in which files take the place of microphone and loudspeaker.
 * The codec tests swap in a simulated codec, so that encoders send a file's samples and decoders
 * give ones. The later tests go through the audio manager's routes, or through the periodic action
 * alone. Files are loaded and periods run while a test goes on, so results are polled for.
 * Encoders and decoders must be created while the simulated codec object lives, as its end
 * restores the table.
 */
#include <fstream>
#include <numeric>
#include <tuple>

#include "audio/simulation/simulation_actions.h"
#include "audio/simulation/simulation_codec.h"
#include "driver_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {

using namespace std::chrono_literals;

class Simulation : public DriverFixture {
protected:
    Simulation() { UseDriver(AudioManagerType::SimulFileIO); }

    /// Makes the input file a run of blocks of one value each.
    void SetInput(const std::string& name, const Samples& values, std::size_t blockSamples) {
        Samples samples;
        // Every resize appends one block: {10, -20, 30} with 160 gives 480 samples, 160 of each
        // value.
        for (const auto value : values) samples.resize(samples.size() + blockSamples, value);
        SetInput(name, samples);
    }

    void SetInput(const std::string& name, const Samples& samples) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the configuration names it.
        std::ofstream{folder.File(name)} << BytesOf(samples);
        config->SetInputFile(folder.File(name), true);
    }

    static IClientAudioRoute FileRoute(bool playback, std::string file = "", int port = IClientAudioRoute::kFilePort) {
        return {kTransaction, 0, port, playback, 100, std::move(file)};
    }

    TempDir folder;
    const AudioCodec& pcm = *ivp_audio_codec_retrieve(ivp_audio_codec_get_id(16000, kCodecFamilyPcm));
};

TEST_F(Simulation, AnEncoderSendsTheInputFileInALoop) {
    SetInput("one", {10, -20, 30}, 160);
    const SimulAudioCodec codec;
    const auto encoder = pcm.enc_create(nullptr);
    // Encodes live sound of value 5 and returns the value that was sent: 5 means live sound, the
    // others come from the file. A unit that mixes two blocks fails the check.
    const auto next = [&] {
        ByteVector unit(1000);
        unit.resize(encoder->encode(Samples(160, 5), unit));
        const Samples sent = SamplesOf(AsText(unit));
        EXPECT_EQ(sent, Samples(160, sent.at(0)));
        return sent[0];
    };
    EXPECT_EQ(next(), 5);
    ASSERT_TRUE(WaitUntil([&] { return next() == 10; }));
    // (10 + 20 + 30) / 3 is 20, so the sign of the middle block does not count.
    EXPECT_EQ(codec.GetLevel(), 20);
    // Braces evaluate their elements from left to right, so the calls give the blocks in order:
    // after 10 come -20, 30 and, from the start again, 10.
    EXPECT_EQ((Samples{next(), next(), next()}), (Samples{-20, 30, 10}));

    // 160 samples take 320 bytes, so 319 are refused. The refusal must not use up a block: the
    // last one sent was 10, and -20 still follows.
    ByteVector tooShort(319);
    EXPECT_EQ(encoder->encode(Samples(160), tooShort), kCodecRefused);
    EXPECT_EQ(next(), -20);

    SetInput("two", {40}, 160);
    EXPECT_TRUE(WaitUntil([&] { return next() == 40; }));
    // A file that cannot be read gives silence, not the live 5.
    config->SetInputFile(folder.File("missing"), true);
    EXPECT_TRUE(WaitUntil([&] { return next() == 0; }));
}

TEST_F(Simulation, AFileIsSpreadOverItsBlocksWhereTheEncoderTakesTheirLength) {
    // 500 samples make three blocks of 160, or of 166 when spread; the last two are never sent.
    Samples ramp(500);
    std::iota(ramp.begin(), ramp.end(), 0);
    SetInput("ramp", ramp);
    const SimulAudioCodec codec;
    const auto encoder = pcm.enc_create(nullptr);
    const auto next = [&] {
        ByteVector unit(1000);
        // A negative result would turn into a huge size, hence the lower limit.
        unit.resize(std::max(encoder->encode(Samples(160, 5), unit), 0));
        return SamplesOf(AsText(unit));
    };
    // The first unit of another length is samples 0 to 165, and this wait uses it up. The next
    // ones therefore start at 166, at 332 (ending at 497) and, wrapped, at 0.
    ASSERT_TRUE(WaitUntil([&] { return next().size() != 160; }));
    for (const int first : {166, 332, 0, 166}) EXPECT_EQ(next(), Samples(&ramp[first], &ramp[first + 166])) << first;

    // Speex takes 320 samples alone, and Opus 960 of the lengths near 1000: their blocks keep the live length.
    for (const auto& [rate, family, live] :
         {std::tuple{16000, kCodecFamilySpeex, 320}, {48000, kCodecFamilyOpus, 960}}) {
        SCOPED_TRACE(family);
        // Spread over three blocks, 1060 samples would give 353 each and 2980 would give 993.
        SetInput(std::to_string(family), Samples(3 * live + 100, 1000));
        LogCapture log;
        const auto real = ivp_audio_codec_retrieve(ivp_audio_codec_get_id(rate, family))->enc_create(nullptr);
        ByteVector unit(1000);
        const auto encode = [&] { return real->encode(Samples(live, 5), unit); };
        ASSERT_TRUE(WaitUntil([&] { return encode() > 0 && log.Contains("Encode completed with 3 blocks"); }));
        // Four more units run past the end of the three blocks, so the wrap is tried too.
        for (int i = 0; i < 4; ++i) EXPECT_GT(encode(), 0);
    }
}

TEST_F(Simulation, ADecoderLearnsALengthAndThenGivesOnes) {
    Samples out(400);
    std::unique_ptr<AudioDecoder> decoder;
    {
        const SimulAudioCodec codec;
        // Created inside the block, this decoder stays a simulated one after the table is
        // restored.
        decoder = pcm.dec_create(nullptr);
        EXPECT_FALSE(ivp_audiocodec_all_codecs()[9].dec_create(nullptr)->has_decode_missed());
    }
    // No length is known yet, and 1000 bytes would be 500 samples where 400 fit. The next call
    // teaches 320 samples from 640 bytes; after that, 1000 bytes give 320 and use 640. Less room
    // or input cuts the result.
    EXPECT_EQ(decoder->decode(ByteVector(1000), out), DecodeResult{kCodecRefused});
    EXPECT_EQ(decoder->decode(ByteVector(640, 9), out), (DecodeResult{320, 640}));
    EXPECT_EQ(std::count(out.begin(), out.end(), 1), 320);
    EXPECT_EQ(decoder->decode(ByteVector(1000), out), (DecodeResult{320, 640}));
    EXPECT_EQ(decoder->decode(ByteVector(10), std::span{out}.first(100)), (DecodeResult{100, 10}));

    // The bytes 7 and 0, low byte first, are the sample 7; a simulated decoder would give 1.
    pcm.dec_create(nullptr)->decode(ByteVector{7, 0}, out);
    EXPECT_EQ(out[0], 7) << "the table must be restored";
}

TEST_F(Simulation, ACallRunsInRealTimeWithoutADevice) {
    SetInput("input", {1234}, 960);
    const auto manager = IClientAudioManager::Create();
    MediaRig call{{.p2p = true}};
    std::atomic<int> fileFrames = 0;
    std::atomic<int> frames = 0;
    call.sink.forward = [&](FramePtr frame) {
        ++frames;
        // Read before the frame is moved on. The last sample tells sound of the file from anything
        // sent before it.
        fileFrames += frame->Samples().back() == 1234 ? 1 : 0;
        ivpmedia_incoming_audio_frame(call.ap, std::move(frame));
    };
    manager->RegisterIvpConnection(1, &call.ap, 0, nullptr);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto due = [&] { return (Clock::now() - start) / 20ms; };
    ASSERT_TRUE(manager->SetConnectionAudioRoute(1, FileRoute(true, folder.File("heard"))));
    ASSERT_TRUE(manager->SetConnectionAudioRoute(1, FileRoute(false)));
    // Time spent on opening the routes is not held against the driver: if this is 3, then 56
    // frames are enough when 60 are due.
    const auto startUp = due();
    // However late a period is, the next ones make up for it; none is ever early.
    EXPECT_TRUE(WaitUntil([&] { return fileFrames >= 50 && frames >= due() - startUp - 1; }));
    EXPECT_TRUE(manager->SetConnectionAudioRoute(1, Detached(FileRoute(false))));
    EXPECT_TRUE(manager->SetConnectionAudioRoute(1, Detached(FileRoute(true))));
    EXPECT_LE(frames, due() + 1);

    const std::string heard = FileText(folder.File("heard"));
    EXPECT_EQ(heard.find_first_not_of("01"), std::string::npos);
    EXPECT_GT(std::count(heard.begin(), heard.end(), '1'), 20);
    EXPECT_LE(std::ssize(heard), (due() + 1) * 4);
}

TEST(SimulAction, SaysWhenItEndsAPeriodThatTheControlSideWaitsFor) {
    AudioStreamConfig stream;
    stream.format = {.framesPerBuffer = 16, .sampleRate = 16000};
    stream.status = StreamStatus_Running;
    IVPConnectionEntry call{1, nullptr, 0, nullptr};
    std::atomic<bool> hold = false;
    std::atomic<bool> held = false;
    const LogCapture log;
    // Declared last, so that it is destroyed before the stream and the flags that its callback
    // uses. A held period lasts until the control side waits, and then clears the hold, so that
    // later periods run through.
    const SimulAction action{"SimulTest", stream, [&](const AudioStreamConfig::Period&) {
                                 if (!hold) return;
                                 held = true;
                                 std::ignore = WaitUntil([&] { return stream.IsSyncWaiting(); });
                                 hold = false;
                             }};
    hold = true;
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
    EXPECT_FALSE(log.Contains("Needed Signal From Callback"));

    // A route changes while a period is under way, and the control side waits for its end.
    stream.SetRoute(0, {.portIdx = 0, .level = IClientAudioRoute::kLevelAttached}, call);
    while (!stream.WaitOnNextSignal()) {
    }
    EXPECT_TRUE(log.Contains("SimulTest Needed Signal From Callback"));
}

TEST_F(Simulation, FileRoutesTakeFreePortsUntilThereAreNone) {
    MediaRig call;
    const auto manager = IClientAudioManager::Create();
    for (ConnectionToken token = 1; token <= 65; ++token) manager->RegisterIvpConnection(token, &call.ap, 0, nullptr);
    // These refusals use up no port, since 64 routes can still be opened below.
    for (const int port : {-2, 64}) EXPECT_FALSE(manager->SetConnectionAudioRoute(1, FileRoute(true, "", port)));
    for (ConnectionToken token = 1; token <= 65; ++token) {
        EXPECT_EQ(manager->SetConnectionAudioRoute(token, FileRoute(true, token == 7 ? folder.File("a") : "")),
                  token <= 64);
    }

    // The port that comes free writes to the file of its new call.
    const auto exists = [&](const char* name) {
        return WaitUntil([&] { return std::ifstream{folder.File(name)}.good(); });
    };
    EXPECT_TRUE(exists("a"));
    EXPECT_TRUE(manager->SetConnectionAudioRoute(7, Detached(FileRoute(true))));
    EXPECT_TRUE(manager->SetConnectionAudioRoute(65, FileRoute(true, folder.File("b"))));
    EXPECT_TRUE(exists("b"));
}

TEST_F(Simulation, RefusesPeriodsThatItCannotKeep) {
    MediaRig call;
    const auto manager = IClientAudioManager::Create();
    manager->RegisterIvpConnection(1, &call.ap, 0, nullptr);
    // Five milliseconds at 22050 Hz would be 110.25 samples, not a whole number. A zero rate or
    // length leaves no period at all.
    for (const auto& [rate, length] : {std::pair{22050, 5}, {0, 5}, {48000, 0}, {48000, 62}}) {
        config->SetAudioDriverCaptureSamplingRate(rate);
        config->SetAudioDriverCaptureBufferSize(length);
        EXPECT_FALSE(manager->SetConnectionAudioRoute(1, FileRoute(false))) << rate << " " << length;
    }
}

}  // namespace
