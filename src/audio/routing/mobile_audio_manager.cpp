/*
 * Opens and closes the platform's capture and playback streams, and carries samples between them
 * and the media engine. OpenStream hands the library lambdas that lead back to the callbacks here,
 * so this object must outlive its streams. Control side and callbacks share the stream's status
 * and route tables: a callback opens a Period, checks the status, then goes through the ports.
 * CloseStream marks the stream as closing before it stops the library, and wipes the stream last.
 */
#include "audio/routing/mobile_audio_manager.h"

#include <algorithm>
#include <utility>

#include "audio/inventory/device_info_manager.h"
#include "audio/magnitude.h"
#include "foundation/log.h"
#include "media/media_processor.h"

namespace {

constexpr const char* kModule = "Collections";
constexpr int kPorts = PortAudioInfoManager::kPortsPerDevice;
/// The server connection's port; a matrix has no conferences.
constexpr int kConferencePort = 1;

// A full device buffer has to fit behind the media header of one frame, since the capture callback
// copies the whole buffer into a single frame.
static_assert(kMaxFramesPerBuffer * sizeof(std::int16_t) <= kFrameCapacity - kMediaHeaderSize);

// The numbers in error reports.
enum class Operation { SetRoute = 10, Open = 21, Close = 22 };
enum class Error { UnknownCall = 15, NoDeviceInfo = 22, NoSuchPort = 24, BadDirection = 28, NotStopped = 64 };

void Report(Operation operation, Error error, int detail = 0) {
    constexpr int kDriverModule = 12;
    PortAudioInfoManager::ReportError(kDriverModule, static_cast<int>(operation), static_cast<int>(error), detail);
}

bool Fail(Operation operation, Error error, const char* text) {
    Report(operation, error);
    FC_LOG(2, kModule, text);
    return false;
}

// Reads the atomic once, so that both comparisons judge the same value. Opening counts as open
// because callbacks may arrive before OpenStream has set Running.
bool IsOpen(const AudioStreamConfig& stream) {
    const StreamStatus status = stream.status;
    return status == StreamStatus_Opening || status == StreamStatus_Running;
}

/// Whether the media engine's `result` is good. Logs the first failure of a run.
bool Succeeded(int result, bool& failing, const char* text, int port) {
    // The exchange yields the previous state while `failing` takes the new one. Results 0, -1, -1,
    // 0, -1 therefore log at the second and the fifth: a success ends the run and rearms the log.
    if (!std::exchange(failing, result < 0) && failing) FC_LOG(2, kModule, text << " on Channel " << port);
    return !failing;
}

/// Each counts in proportion to its loudness, so that a silent call does not halve the other.
void MixByEnergy(std::span<std::int16_t> first, std::span<const std::int16_t> second) {
    // `second` must be at least as long as `first`. Leaving on zero energy also keeps the divisor
    // below from being zero when both are silent.
    const std::int64_t secondEnergy = SumOfMagnitudes(second);
    if (secondEnergy == 0) return;
    const std::int64_t firstEnergy = SumOfMagnitudes(first);
    for (std::size_t i = 0; i < first.size(); ++i) {
        // With ten samples of 100 against ten of 300 the energies are 1000 and 3000, which gives
        // (100 * 1000 + 300 * 3000) / 4000 = 250. A weighted mean lies between its two inputs, so
        // it fits 16 bits without clipping; the products are 64 bits wide.
        first[i] = static_cast<std::int16_t>((first[i] * firstEnergy + second[i] * secondEnergy) /
                                             (firstEnergy + secondEnergy));
    }
}

}  // namespace

// Done here and not left to the base class: in its destructor virtual calls no longer reach this
// class's overrides, and the members that the callbacks use are gone.
AndroidAudioManager::~AndroidAudioManager() {
    ClearAllRoutes();
}

bool AndroidAudioManager::HasPortFor(const IClientAudioRoute& route) const {
    const bool speaker = route.devIdx == PortAudioInfoManager::kSpeakerIndex;
    // Playback has to name the speaker's index and capture has to name another one, so a mismatch
    // is refused even when the port number is in range.
    if (route.isPlayback == speaker && route.portIdx >= 0 && route.portIdx < kPorts) return true;
    FC_LOG(4, kModule,
           "SetConnectionAudioRoute() " << (route.isPlayback ? "-ANDROID IO- portIndex (output)"
                                                             : "-MOBILE_IO- portIndex (input)")
                                        << " not available on specified device");
    Report(Operation::SetRoute, Error::NoSuchPort, route.isPlayback ? 1 : 2);
    return false;
}

void AndroidAudioManager::OnRouteForUnknownCall() const {
    Report(Operation::SetRoute, Error::UnknownCall);
}

bool AndroidAudioManager::OpenStream(StreamDirection direction, const IClientAudioRoute& route, int sampleRate,
                                     int framesPerBuffer) {
    FC_LOG(2, kModule,
           "OpenStream() dir=" << static_cast<int>(direction) << ", devId=" << route.devIdx
                               << ", sampRate=" << sampleRate << ", nFrames=" << framesPerBuffer);
    if (direction == StreamDirection::Duplex) {
        return Fail(Operation::Open, Error::BadDirection, "OpenStream() ERROR: stream direction unspecified !!");
    }
    const bool playback = direction == StreamDirection::Playback;
    FC_LOG(16, kModule, "OpenStream() open " << (playback ? "PLAYBACK" : "CAPTURE") << " stream");
    AudioStreamConfig& stream = Stream(direction);
    // Must come before the Reset below, which rewrites the tables without regard to an audio
    // thread that may be using them.
    if (stream.status != StreamStatus_Stopped) {
        return Fail(Operation::Open, Error::NotStopped, "OpenStream() FAILURE: not in StreamStatus_Stopped");
    }
    // The upper bound on the buffer is also the length of `secondMix_` and the basis of the frame
    // size assertion above.
    if (sampleRate < kLowestDeviceRate || sampleRate > kHighestDeviceRate || framesPerBuffer < 1 ||
        framesPerBuffer > kMaxFramesPerBuffer) {
        FC_LOG(2, kModule, "OpenStream() FAILURE: unsupported sampling rate or buffer size");
        return false;
    }

    // Drops the stream's routes as well, so they have to be set after opening. If the device
    // lookup then fails, the stream is left stopped and can be opened again.
    stream.Reset();
    const auto device = PortAudioInfoManager::Instance()->GetDeviceInfo(route.transactNbr, route.devIdx);
    if (!device) return Fail(Operation::Open, Error::NoDeviceInfo, "OpenStream() FAILURE: Getting Device Info");
    stream.format = {route.devIdx, device->GetMaxNbrInputs(), device->GetMaxNbrOutputs(), framesPerBuffer, sampleRate};
    // Format and status are in place before the library starts, because its first callback may
    // come before the start call returns.
    stream.status = StreamStatus_Opening;
    if (playback) {
        mobile_create_playback_stream(
            sampleRate, framesPerBuffer, [this](auto out) { return PlaybackStreamCallBack(out); },
            [this](std::int64_t conferenceId) { return GetConfAudioLevel(conferenceId); });
        mobile_start_playback();
    } else {
        mobile_create_capture_stream(sampleRate, framesPerBuffer, [this](auto frame) { CaptureStreamCallBack(frame); });
        mobile_start_capture();
    }
    stream.status = StreamStatus_Running;
    return true;
}

bool AndroidAudioManager::CloseStream(StreamDirection direction) {
    FC_LOG(8, kModule, "CloseStream() dir=" << static_cast<int>(direction));
    if (direction == StreamDirection::Duplex) {
        return Fail(Operation::Close, Error::BadDirection, "CloseStream() ERROR: stream direction unspecified !!");
    }
    const bool playback = direction == StreamDirection::Playback;
    FC_LOG(16, kModule, "CloseStream() close " << (playback ? "PLAYBACK" : "CAPTURE") << " stream");
    // From here on a callback that begins finds the stream not open and leaves early. The Reset
    // waits until the library's stream is destroyed, since it wipes the tables that a callback
    // reads.
    Stream(direction).status = StreamStatus_Closing;
    if (playback) {
        mobile_stop_playback();
        mobile_destroy_playback_stream();
    } else {
        mobile_stop_capture();
        mobile_destroy_capture_stream();
    }
    Stream(direction).Reset();
    return true;
}

// In both pumps a call that fails is left out, and the other goes on.

void AndroidAudioManager::CaptureStreamCallBack(std::span<const std::int16_t> samples) {
    AudioStreamConfig& stream = Stream(StreamDirection::Capture);
    // Opened before the status and mute checks, so that even a muted round takes over changed
    // routes and wakes a waiting control side.
    const AudioStreamConfig::Period period{stream};
    if (!IsOpen(stream) || mMuteOutgoingAudio) return;

    for (int port = 0; port < kPorts; ++port) {
        const IVPConnectionEntry* call = period.Capture()[port];
        if (!call) continue;
        // A frame per call, because the engine takes ownership of the one it is given.
        FramePtr block = new_ivp_frame();
        std::copy(samples.begin(), samples.end(), block->SampleSpace().begin());
        block->SetMediaSize(samples.size_bytes());
        Succeeded(ivpmedia_process_outgoing_audiodata(*call->processor, std::move(block)), captureFailing_[port],
                  "CaptureStreamCallBack() Fail from ivpmedia_process_outgoing_audio", port);
    }
}

int AndroidAudioManager::PlaybackStreamCallBack(std::span<std::int16_t> out) {
    AudioStreamConfig& stream = Stream(StreamDirection::Playback);
    const AudioStreamConfig::Period period{stream};
    // Refuses a buffer that the second mix could not match, and leaves `out` untouched.
    if (!IsOpen(stream) || out.size() > secondMix_.size()) return -1;

    const auto read = [&](int port, std::span<std::int16_t> mix) {
        const IVPConnectionEntry* call = period.Playback()[port];
        return call && Succeeded(ivpmedia_read_mixed_audio_data(*call->processor, mix), playbackFailing_[port],
                                 "PlaybackStreamCallBack() Fail from ivpmedia_read_mixed_audio", port);
    };
    // Port 0 is mixed straight into `out`, and the scratch buffer serves only when both calls
    // deliver. If port 0 has no call or fails, port 1 overwrites `out`; if neither delivers, the
    // fill removes whatever a failed read left behind.
    if (read(0, out)) {
        const auto second = std::span{secondMix_}.first(out.size());
        if (read(1, second)) MixByEnergy(out, second);
    } else if (!read(1, out)) {
        std::fill(out.begin(), out.end(), 0);
    }
    return static_cast<int>(out.size());
}

// Runs outside a Period, so it reads the current table under the route lock, which keeps the call
// from being taken off during the query. Without a call on that port the level is 0.
int AndroidAudioManager::GetConfAudioLevel(std::int64_t conferenceId) {
    return Stream(StreamDirection::Playback).WithRoutes(true, [conferenceId](const auto& routes) {
        const IVPConnectionEntry* call = routes[kConferencePort];
        return call ? ivpmedia_get_conf_audio_level(*call->processor, static_cast<std::uint32_t>(conferenceId)) : 0;
    });
}
