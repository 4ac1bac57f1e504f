// The life of the sound port, which both the host and the audio driver steer.

#include <utility>

#include "audio/debug_print.h"
#include "audio/library/device_selection.h"

namespace {

/// All that tells capture from playback here.
struct Side {
    EAudioDirection direction;
    const char* name;
    const char* shortName;
    SamplePath::Direction SamplePath::*state;

    bool In(EAudioDirection wanted) const { return wanted == direction || wanted == EAudioDirection::Both; }
};

constexpr Side kCapture{EAudioDirection::Capture, "capture", "capture", &SamplePath::capture};
constexpr Side kPlayback{EAudioDirection::Playback, "playback", "play", &SamplePath::playback};

/// One operation on the port. Holds the library's mutex for as long as it lives.
class PortControl {
public:
    AudioInfo& info = *AudioInfo::Instance();
    SamplePath& path = info.path;

    /// Does nothing while there is a working port.
    void SetUp(const Side& side) {
        naLog("audiolib_setup_%s\n", side.shortName);
        if (info.port && info.port->Failed()) DestroyPort();
        if (info.port || !info.system || !info.clockRate) return;

        naLog("audiolib_setup_audio_device\n  playbackDevIdx = %i\n  captureDevIdx = %i\n", info.playbackDevice.load(),
              info.captureDevice.load());
        SoundStreamParams params = ResolveSelectedDevices(info);
        params.sampleRate = *info.clockRate;
        if (params.capture && params.playback) {
            naLog("audiolib_setup_audio_device setup BiDirectional Sound Port %s\n",
                  info.echoCancelling ? "AEC: SOFT (WEBRTC)" : "AEC: Disabled by configuration");
        } else if (params.capture) {
            naLog("audiolib_setup_audio_device setup Capture Only Sound Port\n");
        } else {
            naLog("audiolib_setup_audio_device setup Playback Only Sound Port\n");
            params.playback = params.playback.value_or("");
        }
        info.port = std::make_unique<SoundPort>(*info.system, params, info.frameCount, info.echoCancelling, path);
    }

    void DestroyPort() {
        if (!info.port) return;
        naLog("audiolib_destroy_sound_port\n");
        info.port.reset();
    }

    /// The common part of creating a stream. Leaves the port disconnected, so that the pump may be replaced.
    void PrepareStream(const Side& side, int sampleRate, int framesPerBuffer) {
        naLog("AudioManager create_%s_stream sr:%d bs:%d\n", side.name, sampleRate, framesPerBuffer);
        (path.*side.state).running = false;
        if (info.port) info.port->Disconnect();
        if (!info.clockRate || side.direction == EAudioDirection::Capture) info.frameCount = framesPerBuffer;
        if (!info.clockRate) info.clockRate = sampleRate;
    }

    void DestroyStream(const Side& side) {
        naLog("audiolib_destroy_%s_stream\n", side.name);
        DestroyPort();
        (path.*side.state).energy = 0;
    }

    void Connect() {
        naLog("audiolib_start_sound_port\n");
        if (info.port) info.port->Connect();
    }

    void Disconnect() {
        naLog("audiolib_stop_sound_port\n");
        if (info.port) info.port->Disconnect();
    }

    void ConnectIfBothRun(const Side& side) {
        if (!path.capture.running || !path.playback.running) return;
        (path.*side.state).energy = 0;
        Connect();
    }

    void DisconnectIfNeitherRuns(const Side& side) {
        if (path.capture.running || path.playback.running) return;
        Disconnect();
        (path.*side.state).energy = 0;
    }

    void Start(const Side& side) {
        (path.*side.state).running = true;
        ConnectIfBothRun(side);
    }

    void Stop(const Side& side) {
        (path.*side.state).running = false;
        DisconnectIfNeitherRuns(side);
    }

    void StartStreaming(EAudioDirection direction) {
        const bool capture = kCapture.In(direction);
        const bool playback = kPlayback.In(direction);
        if (!(capture || playback) || (capture && !path.HasCapturePump()) || (playback && !path.HasPlaybackPump())) {
            naLog(
                "audiolib_start_audio_streaming WARNING: Attempting to start audio streaming when not ready - "
                "Aborting!");
            return;
        }
        // A direction that runs already is left alone: starting it again would only reset its meter.
        bool started = false;
        for (const Side& side : {kCapture, kPlayback}) {
            if (!side.In(direction) || (path.*side.state).running) continue;
            SetUp(side);
            Start(side);
            started = true;
        }
        // After a device error the host need not stop first: a start replaces the dead port.
        if (!started && info.port && info.port->Failed()) {
            SetUp(capture ? kCapture : kPlayback);
            if (path.capture.running && path.playback.running) Connect();
        }
    }

    void StopStreaming(EAudioDirection direction) {
        for (const Side& side : {kCapture, kPlayback}) {
            if (side.In(direction) && (path.*side.state).running.exchange(false)) DestroyStream(side);
        }
    }

    void Restart(const Side& side) {
        naLog("audiolib_%s_restart\n", side.name);
        StopStreaming(side.direction);
        StartStreaming(side.direction);
    }

    void SetLevelCallback(ConferenceLevelCallback callback) {
        const std::lock_guard lock{info.levelMutex};
        info.levelCallback = std::move(callback);
    }

private:
    std::lock_guard<std::mutex> lock_{info.mutex};
};

}  // namespace

int audiolib_init_audio(AudioLibraryHooks hooks, std::unique_ptr<SoundSystem> system) {
    PortControl control;
    control.DestroyPort();
    control.path.hooks = std::move(hooks);
    control.path.divisor = kSilencingDivisor;
    AudioInfo& info = control.info;
    info.system = std::move(system);
    info.captureDevice = kDefaultCaptureDevice;
    info.playbackDevice = kDefaultPlaybackDevice;
    info.echoCancelling = true;
    LogDeviceTable(info.Devices());
    return 0;
}

int audiolib_close_audio() {
    PortControl control;
    control.DestroyPort();
    control.path.hooks = {};
    control.info.system.reset();
    return 0;
}

int audiolib_set_echo_cancel(bool on) {
    naLog("audiolib_set_echo_cancel() was called with value: %s\n", on ? "true" : "false");
    PortControl control;
    if (std::exchange(control.info.echoCancelling, on) == on) return 0;
    // Only a direction that is running is restarted: this switch must not open a microphone that the host has shut.
    if (control.path.capture.running) {
        control.Restart(kCapture);
    } else if (control.path.playback.running) {
        control.Restart(kPlayback);
    }
    return 0;
}

void audiolib_start_audio_streaming(EAudioDirection direction) {
    PortControl{}.StartStreaming(direction);
}

void audiolib_stop_audio_streaming(EAudioDirection direction) {
    PortControl{}.StopStreaming(direction);
}

void audiolib_capture_restart() {
    PortControl{}.Restart(kCapture);
}

void audiolib_playback_restart() {
    PortControl{}.Restart(kPlayback);
}

void audiolib_setup_play() {
    PortControl{}.SetUp(kPlayback);
}

void audiolib_setup_capture() {
    PortControl{}.SetUp(kCapture);
}

void audiolib_start() {
    PortControl{}.Connect();
}

void audiolib_stop() {
    PortControl{}.Disconnect();
}

void audiolib_start_play() {
    PortControl{}.ConnectIfBothRun(kPlayback);
}

void audiolib_start_capture() {
    PortControl{}.ConnectIfBothRun(kCapture);
}

void audiolib_stop_play() {
    PortControl{}.DisconnectIfNeitherRuns(kPlayback);
}

void audiolib_stop_capture() {
    PortControl{}.DisconnectIfNeitherRuns(kCapture);
}

void audiolib_destroy_playback_stream() {
    PortControl{}.DestroyStream(kPlayback);
}

void audiolib_destroy_capture_stream() {
    PortControl{}.DestroyStream(kCapture);
}

void audiolib_cb(std::span<std::int16_t> output, std::span<const std::int16_t> input) {
    PortControl control;
    if (control.info.port && control.info.port->IsConnected()) return;
    control.path.FillPlaybackBlock(output);
    control.path.TakeCapturedBlock(input);
}

void mobile_create_playback_stream(int sampleRate, int framesPerBuffer, PlaybackPump pump,
                                   ConferenceLevelCallback level) {
    PortControl control;
    control.PrepareStream(kPlayback, sampleRate, framesPerBuffer);
    control.path.SetPlaybackPump(std::move(pump));
    control.SetLevelCallback(std::move(level));
    control.SetUp(kPlayback);
}

void mobile_create_capture_stream(int sampleRate, int framesPerBuffer, CapturePump pump) {
    PortControl control;
    control.PrepareStream(kCapture, sampleRate, framesPerBuffer);
    control.path.SetCapturePump(std::move(pump), framesPerBuffer);
    control.SetUp(kCapture);
}

void mobile_start_playback() {
    PortControl{}.Start(kPlayback);
}

void mobile_start_capture() {
    PortControl{}.Start(kCapture);
}

// At process exit the driver may close its streams after the library is gone.

void mobile_stop_playback() {
    if (AudioInfo::IsDestroyed()) return;
    PortControl{}.Stop(kPlayback);
}

void mobile_stop_capture() {
    if (AudioInfo::IsDestroyed()) return;
    PortControl{}.Stop(kCapture);
}

void mobile_destroy_playback_stream() {
    if (AudioInfo::IsDestroyed()) return;
    PortControl control;
    control.DestroyStream(kPlayback);
    control.path.SetPlaybackPump(nullptr);
    control.SetLevelCallback(nullptr);
    control.path.divisor = kSilencingDivisor;
}

void mobile_destroy_capture_stream() {
    if (AudioInfo::IsDestroyed()) return;
    PortControl control;
    control.DestroyStream(kCapture);
    control.path.SetCapturePump(nullptr, 0);
}
