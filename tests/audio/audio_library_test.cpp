#include "audio/debug_print.h"
#include "audio/device/capture_queue.h"
#include "library_fixture.h"
#include "support/log_capture.h"

namespace {

constexpr std::string_view kDebugPrintSource = "native-iclient(0051) L010 MODULE:General ";

/// The texts of the debug prints in `log`, in order, each without the line break that the log adds.
std::vector<std::string> DebugPrints(const LogCapture& log) {
    const std::string text = log.Text();
    std::vector<std::string> prints;
    for (auto at = text.find(kDebugPrintSource); at != std::string::npos; at = text.find(kDebugPrintSource, at)) {
        at += kDebugPrintSource.size();
        const auto nextLine = text.rfind('\n', text.find("TID=0x", at));
        prints.push_back(text.substr(at, nextLine == std::string::npos ? std::string::npos : nextLine - at));
    }
    return prints;
}

using AudioLibrary = AudioLibraryFixture;

Samples Repeated(const Samples& pattern, std::size_t count) {
    Samples samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = pattern[i % pattern.size()];
    return samples;
}

TEST_F(AudioLibrary, SamplesPassBitExactWhateverTheBlockSizes) {
    source = Noise(19200, 32767);
    const Samples spoken(source.rbegin(), source.rend());
    for (const int frame : {128, 240, 384, 400}) {
        // With a microphone alone there is no echo to cancel, but the blocks are those of the canceller.
        for (const bool blocksOf160 : {false, true}) {
            for (const std::size_t callback : {1, 441, 5000}) {
                card.devices[0].outputChannels = blocksOf160 ? 0 : 2;
                Start(card.System(), blocksOf160);
                OpenStreams(frame);
                const Samples played = card.Run(spoken, callback);
                EXPECT_TRUE(blocksOf160 || played == source) << frame << " " << callback;
                EXPECT_TRUE(TakeRecorded() == spoken) << frame << " " << callback;
                CloseStreams();
            }
        }
    }
}

TEST_F(AudioLibrary, MuteAndTheDivisorShapeSamplesAndEnergies) {
    struct Case {
        int divisor;
        bool muted;
        Samples expected;
        std::uint32_t energy;
    };
    source = {1001, -32768, -7, 0};
    Start(card.System());
    OpenStreams();
    for (const Case& each : {Case{kSilencingDivisor, false, {0}, 8444}, Case{2, false, {500, -16384, -3, 0}, 8444},
                             Case{1, true, {0}, 0}, Case{0, false, source, 8444}}) {
        audiolib_set_volume(each.divisor);
        audiolib_set_capture_mute_state(each.muted);
        audiolib_set_playback_mute_state(each.muted);
        EXPECT_EQ(card.Run(Repeated(source, 480)), Repeated(each.expected, 480));
        EXPECT_EQ(TakeRecorded(), Repeated(each.expected, 480));
        EXPECT_EQ(audiolib_get_capture_energy(), each.energy);
        EXPECT_EQ(audiolib_get_playback_energy(), each.energy);
    }

    gateShut = true;
    EXPECT_EQ(card.Run(Repeated(source, 480)), Repeated(source, 480));
    EXPECT_EQ(TakeRecorded(), Samples(480));
    EXPECT_EQ(audiolib_get_capture_energy(), 0U);
}

TEST_F(AudioLibrary, IsSilentAtFirstAndAgainAfterEachCall) {
    source = {100};
    audiolib_init_audio({}, card.System());
    audiolib_set_echo_cancel(false);
    for (int call = 0; call < 2; ++call) {
        OpenStreams();
        EXPECT_EQ(card.Run(Samples(240)), Samples(240));
        audiolib_set_volume(1);
        EXPECT_EQ(card.Run(Samples(240)), Samples(240, 100));
        EXPECT_EQ(audiolib_get_conference_audio_level(6), 7);
        CloseStreams();
        EXPECT_EQ(audiolib_get_conference_audio_level(6), 0);
        EXPECT_EQ(audiolib_get_playback_energy(), 0U);
    }
}

TEST_F(AudioLibrary, AFailingPumpPlaysSilenceAndIsLoggedOnce) {
    Start(card.System());
    OpenStreams();
    const auto scribble = [](std::span<std::int16_t> block) { return block[0] = -1; };
    mobile_create_playback_stream(48000, 240, scribble, nullptr);
    mobile_start_playback();
    const LogCapture log;
    EXPECT_EQ(card.Run(Samples(960)), Samples(960));
    EXPECT_EQ(log.Count("underflow"), 1);
}

TEST_F(AudioLibrary, CancelsTheEchoAndKeepsTheNearEnd) {
    constexpr std::size_t kDelay = 2400;  // 50 ms
    source = Speech(48000);
    Start(card.System(), true);
    OpenStreams();
    Samples echo(kDelay);
    for (const auto sample : Repeated(source, 48000 * 8 - kDelay))
        echo.push_back(static_cast<std::int16_t>(sample / 2));
    EXPECT_TRUE(card.Run(echo) == Repeated(source, echo.size()));
    EXPECT_EQ(playbackBlockSamples, 160U);
    const Samples left = TakeRecorded();
    EXPECT_LT(Rms(std::span{left}.last(48000 * 4)), Rms(std::span{echo}.last(48000 * 4)) / 31.7);

    const Samples near = std::exchange(source, {0});
    card.Run(near);
    EXPECT_GT(Rms(TakeRecorded()), Rms(near) * 0.7);
}

TEST_F(AudioLibrary, WithEchoCancellingEachBlockIsFetchedOnlyWhenItIsToBePlayed) {
    // Fetched any earlier, a block would be older by then, and so late by as much.
    for (const std::size_t callback : {1, 240, 441}) {
        Start(card.System(), true);
        OpenStreams();
        pumpedSamples = 0;
        Samples captured(callback);
        Samples played(callback);
        for (std::size_t done = callback; done <= 4800; done += callback) {
            ASSERT_TRUE(card.Exchange(captured, played));
            ASSERT_LT(pumpedSamples - done, 160U) << callback << " " << done;
        }
        CloseStreams();
    }
}

TEST_F(AudioLibrary, CancelsEchoAtOtherRatesToo) {
    source = Speech(16000);
    Start(card.System(), true);
    OpenStreams(80, 16000);
    Samples echo(800);
    echo.insert(echo.end(), source.begin(), source.begin() + 16000 * 8);
    card.Run(echo);
    const Samples left = TakeRecorded();
    EXPECT_LT(Rms(std::span{left}.last(16000 * 4)), Rms(echo) / 10);
}

TEST_F(AudioLibrary, TheEchoSwitchReplacesAStreamingPortButOpensNoMicrophone) {
    Start(card.System());
    OpenStreams();
    audiolib_set_echo_cancel(true);
    card.Run(Samples(480));
    EXPECT_EQ(playbackBlockSamples, 160U);

    audiolib_stop_audio_streaming(EAudioDirection::Capture);
    audiolib_set_echo_cancel(false);
    EXPECT_FALSE(card.IsRunning());
    audiolib_start_audio_streaming(EAudioDirection::Capture);
    card.Run(Samples(480));
    EXPECT_EQ(playbackBlockSamples, 240U);
}

TEST_F(AudioLibrary, AudioFlowsOnlyWhileBothDirectionsRun) {
    Start(card.System());
    audiolib_start_audio_streaming(EAudioDirection::Both);
    EXPECT_FALSE(card.OpenStream());

    OpenStreams();
    audiolib_stop_audio_streaming(EAudioDirection{5});
    EXPECT_TRUE(card.IsRunning());
    audiolib_stop_audio_streaming(EAudioDirection::Both);
    EXPECT_FALSE(card.OpenStream());
    audiolib_start_audio_streaming(EAudioDirection::Playback);
    EXPECT_TRUE(card.OpenStream() && !card.IsRunning());
    audiolib_start_audio_streaming(EAudioDirection::Capture);
    EXPECT_TRUE(card.IsRunning());
}

TEST_F(AudioLibrary, ADeviceThatFailsIsReportedAndTheNextStartRetries) {
    card.refuseToOpen = true;
    Start(card.System());
    OpenStreams();
    EXPECT_GT(errors.exchange(0), 0);

    card.refuseToOpen = false;
    audiolib_start_audio_streaming(EAudioDirection::Both);
    EXPECT_TRUE(card.IsRunning());

    const LogCapture log;
    card.Fail();
    audiolib_start_audio_streaming(EAudioDirection::Both);
    EXPECT_TRUE(card.IsRunning());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(log.Count("PJ_MEDIA Event received: PJMEDIA_EVENT_AUD_DEV_ERROR"), 1);
}

TEST_F(AudioLibrary, ClosingEndsThePortAndTheHooks) {
    Start(card.System());
    OpenStreams();
    audiolib_set_silence_suppression(true);
    audiolib_close_audio();
    EXPECT_FALSE(card.OpenStream());

    audiolib_set_silence_suppression(false);
    EXPECT_TRUE(suppression);
    CloseStreams();
    OpenStreams();
    audiolib_capture_restart();
    EXPECT_FALSE(card.OpenStream());
    EXPECT_EQ(errors, 0);
}

TEST(DebugPrint, IsCutTo511BytesAndWrittenOnlyAtItsLevel) {
    const std::string longText(600, 'a');
    {
        const LogCapture log;
        naLog("%s %d\n", "first", 7);
        naLog("%s", longText.c_str());
        EXPECT_EQ(DebugPrints(log), (std::vector<std::string>{"first 7\n", longText.substr(0, 511)}));
    }
    const LogCapture log{LogCapture::kEveryLevel & ~16U};
    naLog("hidden");
    EXPECT_EQ(log.Text(), "");
}

TEST_F(AudioLibrary, StartingStreamingSetsUpTheDevicesInOrder) {
    struct Case {
        bool microphones;
        int captureIndex;
        std::vector<std::string> prints;
    };
    const std::string setUp = "audiolib_setup_audio_device\n  playbackDevIdx = -2\n  captureDevIdx = ";
    const std::string playbackStatus = "audiolib_setup_audio_device playbackDevice Status: 0\n";
    const std::string captureStatus = "audiolib_setup_audio_device captureDevice Status: 0\n";
    const std::string bothWays =
        "audiolib_setup_audio_device setup BiDirectional Sound Port AEC: Disabled by configuration\n";
    const Case cases[] = {
        // The default gives the capabilities of the device that it stands for.
        {true,
         kDefaultCaptureDevice,
         {"audiolib_setup_capture\n", setUp + "-1\n", playbackStatus, captureStatus, "SetupAudioParam Dev Caps 1010\n",
          bothWays, "audiolib_setup_play\n", "audiolib_start_sound_port\n"}},
        {true,
         2,
         {"audiolib_setup_capture\n", setUp + "2\n", playbackStatus, captureStatus, "SetupAudioParam Dev Caps 1000\n",
          bothWays, "audiolib_setup_play\n", "audiolib_start_sound_port\n"}},
        {false,
         kDefaultCaptureDevice,
         {"audiolib_setup_capture\n", setUp + "-1\n", playbackStatus, "audiolib_setup_audio_device NO captureDevice \n",
          "SetupAudioParam Dev Caps 0\n", "audiolib_setup_audio_device setup Playback Only Sound Port\n",
          "audiolib_setup_play\n", "audiolib_start_sound_port\n"}},
    };
    card.devices.push_back({"boom", "Boom", "fake", 1, 0, 0x1000, false});
    card.devices[1].formats = 0x1010;
    card.devices[1].preferred = true;
    for (const Case& each : cases) {
        card.devices[1].inputChannels = card.devices[2].inputChannels = each.microphones ? 1 : 0;
        Start(card.System());
        audiolib_set_capture_device_by_index(each.captureIndex);
        OpenStreams();
        audiolib_stop_audio_streaming(EAudioDirection::Both);
        const LogCapture log;
        audiolib_start_audio_streaming(EAudioDirection::Both);
        EXPECT_EQ(DebugPrints(log), each.prints) << each.captureIndex;
        EXPECT_TRUE(card.IsRunning());
        CloseStreams();
    }
}

TEST_F(AudioLibrary, StartingStreamingLeavesADirectionThatRunsAlone) {
    struct Case {
        const char* running;
        EAudioDirection started;
        std::vector<std::string> prints;
    };
    const Case cases[] = {
        {"both", EAudioDirection::Both, {}},
        {"both", EAudioDirection::Capture, {}},
        {"capture", EAudioDirection::Capture, {}},
        {"capture", EAudioDirection::Both, {"audiolib_setup_play\n", "audiolib_start_sound_port\n"}},
        {"playback", EAudioDirection::Both, {"audiolib_setup_capture\n", "audiolib_start_sound_port\n"}},
    };
    source = {1000};
    for (const Case& each : cases) {
        const std::string running = each.running;
        Start(card.System());
        OpenStreams();
        card.Run(Samples(480, -1000));
        if (running == "capture") mobile_stop_playback();
        if (running == "playback") mobile_stop_capture();
        const LogCapture log;
        audiolib_start_audio_streaming(each.started);
        EXPECT_EQ(DebugPrints(log), each.prints) << running << " " << static_cast<int>(each.started);
        // Only a direction that starts now begins its meter afresh.
        const bool captureStarts = running == "playback";
        const bool playbackStarts = running == "capture" && each.started == EAudioDirection::Both;
        EXPECT_EQ(audiolib_get_capture_energy(), captureStarts ? 0U : 1000U) << running;
        EXPECT_EQ(audiolib_get_playback_energy(), playbackStarts ? 0U : 1000U) << running;
        EXPECT_TRUE(card.IsRunning()) << running;
        CloseStreams();
    }
}

TEST(CaptureQueue, RidesOutBurstsButDropsTheBacklogOfAStall) {
    CaptureQueue queue{8000};
    std::int16_t next = 1;
    const auto capture = [&](std::size_t count) {
        Samples samples(count);
        for (auto& sample : samples) sample = next++;
        queue.Push(samples);
    };
    Samples out(80);
    capture(2);
    queue.Pop(out);
    EXPECT_EQ(Samples(out.end() - 3, out.end()), (Samples{0, 1, 2}));

    for (int block = 0; block < 200; ++block) {
        if (block % 5 == 0) capture(400);
        queue.Pop(out);
        ASSERT_EQ(out.front(), 3 + block * 80);
    }

    capture(9000);  // More than it holds.
    for (int block = 0; block < 100; ++block) {
        queue.Pop(out);
        capture(80);
    }
    queue.Pop(out);
    EXPECT_EQ(next - 1 - out.back(), 40);
}

class DeviceSelection : public AudioLibraryFixture {
protected:
    DeviceSelection() {
        card.devices = {{"a", "Wave mapper", "", 2, 2},
                        {"b", "Head\"set", "", 0, 2},
                        {"c", "Head\"set", "", 1, 0},
                        {"d", "x VPAUAggregateAudioDevice-1", "", 2, 0},
                        {"e", "Pültchen", "", 2, 2}};
        Start(card.System());
    }

    /// The devices that a new port gets; "-" for none and "" for the default.
    std::string Opened() {
        OpenStreams();
        const auto params = card.OpenStream().value();
        CloseStreams();
        return params.capture.value_or("-") + "/" + params.playback.value_or("-");
    }
};

TEST_F(DeviceSelection, ListsUsableDevicesAfterTheDefault) {
    const std::string capture =
        R"("capture":[{"id":-1,"name":"Default"},{"id":2,"name":"Head\"set"},{"id":4,"name":"Pültchen"}])";
    const std::string playback =
        R"("playback":[{"id":-2,"name":"Default"},{"id":1,"name":"Head\"set"},{"id":4,"name":"Pültchen"}])";
    EXPECT_EQ(audiolib_get_device_list(EAudioDirection::Both), "{" + capture + "," + playback + "}");
    EXPECT_EQ(audiolib_get_device_list(EAudioDirection::Capture), "{" + capture + "}");
    EXPECT_EQ(audiolib_get_device_list(EAudioDirection::Playback), "{" + playback + "}");
    EXPECT_EQ(audiolib_get_device_list(EAudioDirection{5}), "{}");
}

TEST_F(DeviceSelection, ARefusedSelectionKeepsTheOneBefore) {
    EXPECT_EQ(audiolib_set_capture_device_by_name("Head\"set"), 0);
    EXPECT_EQ(audiolib_set_playback_device_by_name("Head\"set"), 0);
    EXPECT_EQ(audiolib_set_capture_device_by_name("Nothing"), -1);
    EXPECT_EQ(audiolib_set_capture_device_by_index(kDefaultPlaybackDevice), -1);
    EXPECT_EQ(audiolib_set_playback_device_by_index(kDefaultCaptureDevice), -1);
    EXPECT_EQ(audiolib_set_playback_device_by_index(5), -1);
    EXPECT_EQ(Opened(), "c/b");

    EXPECT_EQ(audiolib_set_capture_device_by_name("Default"), 0);
    EXPECT_EQ(audiolib_set_playback_device_by_index(4), 0);
    EXPECT_EQ(Opened(), "/e");
}

TEST_F(DeviceSelection, ASelectionThatNoLongerFitsFallsBackToTheDefault) {
    audiolib_set_capture_device_by_index(1);
    audiolib_set_playback_device_by_index(4);
    card.devices.pop_back();
    EXPECT_EQ(Opened(), "/");
    EXPECT_EQ(audiolib_get_capture_device(), kDefaultCaptureDevice);
    EXPECT_EQ(audiolib_get_playback_device(), kDefaultPlaybackDevice);

    card.devices.erase(card.devices.begin() + 2);
    EXPECT_EQ(Opened(), "-/");
}

}  // namespace
