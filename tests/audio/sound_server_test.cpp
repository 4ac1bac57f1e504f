// The audio library against a real PulseAudio server whose devices are null sinks.

#include <cstdlib>
#include <optional>

#include "library_fixture.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/wait.h"

/// libpulse passes buffers between its threads through lock-free lists, which ThreadSanitizer cannot see.
extern "C" [[gnu::visibility("default")]] const char*
__tsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
    return "race:libpulse\n";
}

namespace {

constexpr int kRate = 48000;

class SoundServer : public AudioLibraryFixture {
protected:
    SoundServer() {
        setenv("HOME", folder.Path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + folder.File("socket")).c_str(), 1);
    }

    ~SoundServer() override { audiolib_close_audio(); }

    /// It has the loudspeakers desk (the default) and headset, and the microphones boom (the default) and lapel, which
    /// hear what is played into boom_feed and lapel_feed.
    ///
    /// Without shared memory: with it, PulseAudio 16 now and then aborts on its own assertion (n_imported in
    /// memblock_replace_import) when a client whose sound a loopback still holds closes its streams.
    void StartServer() {
        std::vector<std::string> command{
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm", "--log-target=null"};
        const auto sink = [](const std::string& name) {
            return "--load=module-null-sink rate=48000 channels=1 norewinds=1 sink_name=" + name +
                   " sink_properties=device.description=" + name;
        };
        const auto microphone = [](const std::string& name) {
            return "--load=module-remap-source master=" + name + "_feed.monitor source_name=" + name +
                   " source_properties=device.description=" + name;
        };
        for (const auto* name : {"desk", "headset", "boom_feed", "lapel_feed"}) command.push_back(sink(name));
        for (const auto* name : {"boom", "lapel"}) command.push_back(microphone(name));
        command.push_back("--load=module-native-protocol-unix auth-anonymous=1 socket=" + folder.File("socket"));
        server.emplace(command);
        ASSERT_TRUE(WaitUntil([] { return RunCommand({"pactl", "set-default-source", "boom"}).exitCode == 0; }));
        RunCommand({"pactl", "set-default-sink", "desk"});
    }

    /// Plays `from` into `to`, 50 ms late, in place of any earlier loop.
    static void Loop(const std::string& from, const std::string& to) {
        RunCommand({"pactl", "unload-module", "module-loopback"});
        const auto result = RunCommand({"pactl", "load-module", "module-loopback", "source=" + from, "sink=" + to,
                                        "latency_msec=50", "adjust_time=0"});
        ASSERT_EQ(result.exitCode, 0);
    }

    /// Plays a steady tone into a sink, for as long as the result lives.
    static ChildProcess Hum(const std::string& sink, int hertz) {
        const std::string tone = "ffmpeg -v quiet -f lavfi -i sine=r=48000:f=" + std::to_string(hertz) + " -f s16le -";
        return ChildProcess{
            {"bash", "-c", "exec pacat --latency-msec=50 --rate=48000 --channels=1 -d " + sink + " < <(" + tone + ")"}};
    }

    /// Stretches of 20 ms are judged, so that a busy machine's drop-outs only make it take longer.
    static bool IsTone(int hertz, double amplitude, std::span<const std::int16_t> samples) {
        constexpr std::size_t kStretch = kRate / 50;
        return samples.size() >= kStretch &&
               std::abs(AmplitudeAt(hertz, kRate, samples.last(kStretch)) - amplitude) < amplitude / 20;
    }

    static bool HeardOn(const std::string& sink, int hertz) {
        ChildProcess listener{{"parec", "--latency-msec=50", "--rate=48000", "--channels=1", "-d", sink + ".monitor"}};
        return WaitUntil([&] { return IsTone(hertz, 8000, SamplesOf(listener.Read(9600))); });
    }

    bool Captured(int hertz) {
        return WaitUntil([&] { return IsTone(hertz, 4096, TakeRecorded(kRate / 10)); });
    }

    static int IndexOf(const std::string& name, EAudioDirection direction) {
        const std::string list = audiolib_get_device_list(direction);
        const auto end = list.find(R"(,"name":")" + name + '"');
        return end == std::string::npos ? -9 : std::stoi(list.substr(list.rfind(':', end) + 1));
    }

    TempDir folder;
    std::optional<ChildProcess> server;
};

TEST_F(SoundServer, TonesCrossOnTheSelectedDevices) {
    StartServer();
    const ChildProcess boom = Hum("boom_feed", 500);
    const ChildProcess lapel = Hum("lapel_feed", 1500);
    source = Tone(1000, kRate, kRate);
    Start(CreateCubebSoundSystem());
    EXPECT_EQ(IndexOf("headset", EAudioDirection::Capture), -9);
    EXPECT_EQ(IndexOf("lapel", EAudioDirection::Playback), -9);

    OpenStreams();
    EXPECT_TRUE(HeardOn("desk", 1000) && Captured(500));

    ASSERT_EQ(audiolib_set_playback_device_by_name("headset"), 0);
    ASSERT_EQ(audiolib_set_capture_device_by_index(IndexOf("lapel", EAudioDirection::Capture)), 0);
    audiolib_capture_restart();
    EXPECT_TRUE(HeardOn("headset", 1000) && Captured(1500));

    ASSERT_EQ(audiolib_set_playback_device_by_index(IndexOf("desk", EAudioDirection::Playback)), 0);
    ASSERT_EQ(audiolib_set_capture_device_by_name("boom"), 0);
    audiolib_playback_restart();
    TakeRecorded();
    EXPECT_TRUE(HeardOn("desk", 1000) && Captured(500));
    EXPECT_EQ(errors, 0);
}

TEST_F(SoundServer, ItsDeathIsADeviceErrorAndItsSuccessorCanBeUsed) {
    StartServer();
    source = Tone(1000, kRate, kRate);
    Start(CreateCubebSoundSystem());
    OpenStreams();
    ASSERT_TRUE(HeardOn("desk", 1000));
    server->Kill();
    EXPECT_TRUE(WaitUntil([&] { return errors > 0; }));

    StartServer();
    audiolib_start_audio_streaming(EAudioDirection::Both);
    EXPECT_TRUE(HeardOn("desk", 1000));
}

TEST_F(SoundServer, TheEchoOfSpeechIsLoweredBy30Db) {
    StartServer();
    source = Speech(kRate);
    Start(CreateCubebSoundSystem());
    OpenStreams();

    // Seconds long, so that a pause in the speech cannot pass for success.
    double level = 0;
    const auto measure = [&] {
        const Samples heard = TakeRecorded(3 * kRate);
        if (!heard.empty()) level = Rms(heard);
        return !heard.empty();
    };

    // Each stall of the server lengthens its loop for good, in the end beyond what any canceller reaches. So on a busy
    // machine the echo is set up afresh, and heard again uncancelled.
    bool lowered = false;
    for (int round = 0; round < 4 && !lowered; ++round) {
        audiolib_set_echo_cancel(false);
        Loop("desk.monitor", "boom_feed");
        ASSERT_TRUE(WaitUntil([&] { return measure() && level > Rms(source) / 2; }));
        const double echo = level;

        audiolib_set_echo_cancel(true);
        lowered = WaitUntil([&] { return measure() && level < echo / 31.7; }, std::chrono::seconds{30});
    }
    EXPECT_TRUE(lowered) << level;
    EXPECT_EQ(errors, 0);
}

TEST_F(SoundServer, WithoutOneTheListsAreEmptyAndOpeningIsAnError) {
    setenv("ALSA_CONFIG_PATH", "/dev/null", 1);  // Nor may the machine's own sound card stand in.
    Start(CreateCubebSoundSystem());
    EXPECT_EQ(audiolib_get_device_list(EAudioDirection::Both),
              R"({"capture":[{"id":-1,"name":"Default"}],"playback":[{"id":-2,"name":"Default"}]})");
    OpenStreams();
    EXPECT_GT(errors, 0);
    CloseStreams();
    unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
