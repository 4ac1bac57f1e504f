/*
 * Opens and closes simulated playback and capture streams in place of sound devices. Opening
 * checks the request step by step, prepares the stream record of that direction and starts an
 * action, which is held until the direction is closed, so a direction has one action at most. The
 * capture action also gets the simulation codec that this class owns. A refusal is logged and
 * reported as false before the stream record has been touched.
 */
#include "audio/simulation/simulation_audio_manager.h"

#include "audio/driver_streams.h"
#include "audio/simulation/simulation_actions.h"
#include "foundation/log.h"

namespace {

constexpr const char* kModule = "General";
constexpr int kPorts = AudioStreamConfig::kMaxPorts;
constexpr int kDevices = 64;

// Lets a check log its reason and leave in one statement, by returning the false that the caller
// passes on.
bool Refuse(unsigned level, const std::string& text) {
    FC_LOG(level, kModule, text);
    return false;
}

}  // namespace

SimulFileAudioManager::SimulFileAudioManager() {
    FC_LOG(4, kModule, "SimulFileAudioManager Installed the simulation codec");
}

// Routes are cleared here, while the actions and the codec still exist and virtual calls still
// reach this class; neither would hold in the base destructor.
SimulFileAudioManager::~SimulFileAudioManager() {
    ClearAllRoutes();
}

bool SimulFileAudioManager::Initialize() {
    FC_LOG(4, kModule, "Initialize");
    return true;
}

bool SimulFileAudioManager::Terminate() {
    FC_LOG(4, kModule, "Terminate");
    return true;
}

bool SimulFileAudioManager::HasPortFor(const IClientAudioRoute& route) const {
    if (route.portIdx >= IClientAudioRoute::kFilePort && route.portIdx < kPorts) return true;
    return Refuse(4, "SetConnectionAudioRoute() output port " + std::to_string(route.portIdx) + " not available");
}

bool SimulFileAudioManager::OpenStream(StreamDirection direction, const IClientAudioRoute& route, int sampleRate,
                                       int framesPerBuffer) {
    FC_LOG(4, kModule,
           "OpenStream dir=" << static_cast<int>(direction) << " file=" << route.fileName << " sampRate=" << sampleRate
                             << " nbrFrames=" << framesPerBuffer);
    // Has to come first, because the next line takes whatever is not Playback for capture.
    if (direction == StreamDirection::Duplex) return Refuse(2, "OpenStream ERROR: stream direction unsupported !!");
    const bool playback = direction == StreamDirection::Playback;
    auto& action = playback ? playbackAction_ : captureAction_;
    // A running action is not replaced: the direction must be closed before it can be opened
    // again.
    if (action) {
        return Refuse(2, std::string{"OpenStream "} + (playback ? "playback" : "capture") + " action already started.");
    }
    if (route.devIdx >= kDevices) return Refuse(4, "OpenStream unsupported device " + std::to_string(route.devIdx));
    FC_LOG(8, kModule,
           "OpenStream dir=" << (playback ? 1 : 0) << ", devId=" << route.devIdx << ", sampRate=" << sampleRate
                             << ", nFrames=" << framesPerBuffer);

    if (sampleRate < kLowestDeviceRate || framesPerBuffer < 1 || framesPerBuffer > kMaxSimulatedFrames) {
        return Refuse(2, "OpenStream FAILURE: unsupported sampling rate or buffer size");
    }
    // Whole milliseconds only: 160 frames at 8000 Hz give 160000 % 8000 = 0, which is 20 ms, while
    // 100 frames leave 4000, being 12.5 ms, and are refused.
    if (framesPerBuffer * 1000 % sampleRate != 0) {
        return Refuse(2, "OpenStream SimulDriver only supports multiples of 1 ms");
    }

    AudioStreamConfig& stream = Stream(direction);
    stream.Reset();
    stream.format = {route.devIdx, playback ? 0 : kPorts, playback ? kPorts : 0, framesPerBuffer, sampleRate};
    // The action is started while the stream is still Opening; Running is set once the action
    // exists.
    stream.status = StreamStatus_Opening;
    action = playback ? StartPlaybackAction(stream) : StartCaptureAction(stream, codec_);
    stream.status = StreamStatus_Running;
    FC_LOG(8, kModule, "OpenStream open stream done");
    return true;
}

bool SimulFileAudioManager::CloseStream(StreamDirection direction) {
    FC_LOG(4, kModule, "CloseStream dir=" << static_cast<int>(direction));
    if (direction == StreamDirection::Duplex) return Refuse(2, "CloseStream ERROR: stream direction unsupported !!");
    // The order matters: the status changes first, then the action is destroyed, and only then is
    // the record cleared that the action was started on. Closing a direction that has no action
    // passes through the same steps harmlessly.
    Stream(direction).status = StreamStatus_Closing;
    (direction == StreamDirection::Playback ? playbackAction_ : captureAction_).reset();
    Stream(direction).Reset();
    return true;
}
