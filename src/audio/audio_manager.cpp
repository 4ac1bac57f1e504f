/*
 * Keeps up to three streams, for capture, playback and both in one, and puts calls on their ports
 * or takes them off. A route request is checked against the registry of calls and the state of the
 * streams, and then ends in AddRoute or RemoveRoute, which have the driver open or close the
 * device. A call leaves in two steps: the first clears its routes and marks its entry, the second
 * deletes the entry once no stream may still use old routes. The public methods that change
 * anything take the mutex; the private helpers expect it to be held.
 */
#include "audio/audio_manager.h"

#include <algorithm>

#include "audio/inventory/device_info_manager.h"
#include "audio/routing/mobile_audio_manager.h"
#include "audio/simulation/simulation_audio_manager.h"
#include "client/settings/client_config.h"
#include "foundation/log.h"

namespace {

using StreamDirection = AudioStreamConfig::StreamDirection;

constexpr const char* kModule = "Collections";
// Both clearing methods walk this list, so a direction missing from it would never be cleared or
// closed by them.
constexpr std::array kClosingOrder{StreamDirection::Playback, StreamDirection::Capture, StreamDirection::Duplex};

/// What the log calls a stream.
struct StreamNames {
    const char* lower;
    const char* upper;
    const char* device;
    const char* config;
};

const StreamNames& NamesOf(StreamDirection direction) {
    // The rows must stand in the order of the enum's values, which count from 1, hence the
    // subtraction. Stream() picks from its array by the same rule.
    static constexpr std::array<StreamNames, 3> kNames{{
        {"capture", "CAPTURE", "CaptureDevice", "CaptureConfig"},
        {"playback", "PLAYBACK", "PlayDevice", "PlaybackConfig"},
        {"duplex", "DUPLEX", "DuplexDevice", "DuplexConfig"},
    }};
    return kNames[static_cast<int>(direction) - 1];
}

IClientConfig& Config() {
    return *IClientConfig::Instance();
}

// Returns false so that a caller can log and leave in one statement. The prefix is fixed, so it
// suits only the path of SetConnectionAudioRoute.
bool Refuse(const std::string& reason) {
    FC_LOG(4, kModule, "SetConnectionAudioRoute() " << reason);
    return false;
}

/// Settings may hold anything, so the product is kept within an int for the driver to judge.
int FramesPerBuffer(int milliseconds, int rate) {
    // 20 ms at 48000 Hz give 20 * 48000 / 1000 = 960 frames. The product is formed in 64 bits
    // because it can pass the limit of an int even where the quotient fits: 50000 ms at 48000 Hz
    // make 2400000000 before the division. A negative result becomes 0, and a fraction is cut off.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{milliseconds} * rate / 1000, 0, INT32_MAX));
}

}  // namespace

std::unique_ptr<IClientAudioManager> IClientAudioManager::Create() {
    switch (Config().GetAudioManagerType()) {
        case AudioManagerType::MobileIO:
            return std::make_unique<AndroidAudioManager>();
        case AudioManagerType::SimulFileIO:
            return std::make_unique<SimulFileAudioManager>();
        default:
            return nullptr;
    }
}

int IClientAudioManager::GetPlaybackSamplingRate() {
    return Config().GetAudioDriverPlaybackSamplingRate();
}

int IClientAudioManager::GetCaptureSamplingRate() {
    return Config().GetAudioDriverCaptureSamplingRate();
}

bool IClientAudioManager::RegisterIvpConnection(ConnectionToken token, direct_ap_* processor, int channel,
                                                void* userData) {
    FC_LOG(8, kModule, "RegisterIvpConnection() callToken=" << token);
    const std::lock_guard lock{mutex_};
    // The base class does the work and this override adds the lock and the log. Without the
    // qualifier the method would call itself.
    const bool registered = IVPMediaAudioDriverManager::RegisterIvpConnection(token, processor, channel, userData);
    FC_LOG(8, kModule,
           "RegisterIvpConnection() " << (registered ? "SUCCESSFULLY registered" : "FAILED to register")
                                      << ", callToken=" << token);
    return registered;
}

bool IClientAudioManager::InitDeregisterIvpConnection(ConnectionToken token, int channel) {
    FC_LOG(8, kModule, "InitDeregisterIvpConnection() callToken=" << token);
    const std::lock_guard lock{mutex_};
    // Routes go first and the mark follows under the same lock, so no route can be added in
    // between. The helper is used instead of the public method because the mutex is not recursive.
    // The entry itself stays, since an audio thread may still be reading it.
    ClearRoutesOf(token, channel);
    if (IVPConnectionEntry* entry = Connections().GetConnectionEntry(token)) entry->removable = true;
    return true;
}

bool IClientAudioManager::FinishDeregisterIvpConnection(ConnectionToken token) {
    const std::lock_guard lock{mutex_};
    // Asks all streams, not just those the call was on, so another call's recent change can delay
    // the removal too. The caller has to try again later.
    if (std::any_of(streams_.begin(), streams_.end(), [](const auto& stream) { return stream.MayUseOldRoutes(); })) {
        return false;
    }
    const IVPConnectionEntry* entry = Connections().GetConnectionEntry(token);
    if (!entry || !entry->removable) {
        FC_LOG(8, kModule, "FinishDeregisterIvpConnection() No Entry to be deleted");
        return false;
    }
    Connections().RemoveConnectionEntry(token);
    return true;
}

bool IClientAudioManager::IsRouteConfigChangePending() const {
    return std::any_of(streams_.begin(), streams_.end(),
                       [](const auto& stream) { return stream.IsRouteChangePending(); });
}

bool IClientAudioManager::SetConnectionAudioRoute(ConnectionToken token, const IClientAudioRoute& route) {
    FC_LOG(8, kModule,
           "SetConnectionAudioRoute() callToken=" << token << ", isPlayback=" << (route.isPlayback ? "TRUE" : "FALSE")
                                                  << ", devId=" << route.devIdx << ", portId=" << route.portIdx);
    const std::lock_guard lock{mutex_};
    IVPConnectionEntry* entry = Connections().GetConnectionEntry(token);
    // A call that is being removed would be destroyed while still on its port.
    if (!entry || entry->removable) {
        OnRouteForUnknownCall();
        return Refuse("FAILURE, connection entry does NOT exist!! callToken=" + std::to_string(token));
    }
    // The port is checked before anything uses its number, and for removals as well as for new
    // routes.
    return HasPortFor(route) && SetConnectionAudioRouteCommon(route, *entry);
}

bool IClientAudioManager::SetConnectionAudioRouteCommon(const IClientAudioRoute& route, IVPConnectionEntry& entry) {
    FC_LOG(64, kModule, "SetConnectionAudioRouteCommon() ");
    auto direction = route.isPlayback ? StreamDirection::Playback : StreamDirection::Capture;
    // A duplex device overrides the direction, but route.isPlayback still tells which side of the
    // stream is meant.
    if (IsDuplexDevice(route)) direction = StreamDirection::Duplex;
    return route.level > 0 ? AddRoute(direction, route, entry) : RemoveRoute(direction, route, entry);
}

bool IClientAudioManager::AddRoute(StreamDirection direction, const IClientAudioRoute& route,
                                   IVPConnectionEntry& entry) {
    FC_LOG(16, kModule, "SetConnectionAudioRouteCommon() " << NamesOf(direction).device);
    if (!MayAddRoute(direction, route, entry)) return false;
    AudioStreamConfig& stream = Stream(direction);
    // The port is sought before the device is opened, so a request without a free port opens
    // nothing. The route is written last, so a failed opening leaves none behind.
    const auto port = stream.FindEmptyChannel(route);
    if (!port) return Refuse("FAILED to set route, no port available");
    if (stream.status == StreamStatus_Stopped && !OpenStreamFor(direction, route)) return false;

    FC_LOG(4, kModule,
           "SetConnectionAudioRoute() Setting " << NamesOf(direction).config << " port " << *port << " to call "
                                                << entry.token);
    stream.SetRoute(*port, route, entry);
    return true;
}

bool IClientAudioManager::MayAddRoute(StreamDirection direction, const IClientAudioRoute& route,
                                      const IVPConnectionEntry& entry) {
    const bool duplex = direction == StreamDirection::Duplex;
    const auto inUse = [this](StreamDirection other) { return Stream(other).status != StreamStatus_Stopped; };
    // A duplex stream runs at one rate, and OpenStreamFor takes the playback one, so it is only
    // right for capture when both are equal.
    if (duplex && GetPlaybackSamplingRate() != GetCaptureSamplingRate()) {
        return Refuse("playBack/Capture Sampling rate mismatch for Duplex");
    }
    // Duplex needs both other streams stopped, while capture and playback exclude only duplex and
    // may run side by side. A stream that is still closing counts as in use.
    if (duplex ? inUse(StreamDirection::Capture) || inUse(StreamDirection::Playback) : inUse(StreamDirection::Duplex)) {
        return Refuse(direction == StreamDirection::Capture ? "different device already running"
                                                            : "another device already running");
    }

    const AudioStreamConfig& stream = Stream(direction);
    // Closing resets the stream, so a route added now would be lost with it.
    if (stream.status == StreamStatus_Closing || stream.closingPending) {
        return Refuse("FAILED to set route, stream currently CLOSING");
    }
    // A stopped stream gets its device only when it is opened, so the tests below make sense for
    // an open one alone.
    if (stream.status == StreamStatus_Stopped) return true;

    std::string name = NamesOf(direction).upper;
    if (stream.format.deviceId != route.devIdx) {
        return Refuse("FAILED to set " + name + " route, currently only 1 dev per direction!!");
    }
    // The side is part of the search: on a duplex stream one call may hold a capture port and a
    // playback port, but not two of the same side.
    if (!stream.FindPortOf(entry, route.isPlayback)) return true;
    if (duplex) name = route.isPlayback ? "Duplex stream PLAYBACK" : "Duplex stream Capture";
    return Refuse("connection already exists in " + name + " ROUTE list!!");
}

bool IClientAudioManager::OpenStreamFor(StreamDirection direction, const IClientAudioRoute& route) {
    const bool capture = direction == StreamDirection::Capture;
    const int rate = capture ? GetCaptureSamplingRate() : GetPlaybackSamplingRate();
    const int length =
        capture ? Config().GetAudioDriverCaptureBufferSize() : Config().GetAudioDriverPlaybackBufferSize();
    const std::string name = NamesOf(direction).upper;
    if (!OpenStream(direction, route, rate, FramesPerBuffer(length, rate))) {
        return Refuse("FAILED to open " + name + " stream !!");
    }
    FC_LOG(8, kModule, "SetConnectionAudioRoute() OPENED " << name << " stream");

    const auto& inventory = *PortAudioInfoManager::Instance();
    // Reached only after a successful opening, so a device that failed is not noted as in use.
    // Duplex passes both conditions and is noted as input and as output.
    if (direction != StreamDirection::Playback) inventory.SetLastInputDeviceInUse(route.transactNbr, route.devIdx);
    if (!capture) inventory.SetLastOutputDeviceInUse(route.transactNbr, route.devIdx);
    return true;
}

bool IClientAudioManager::RemoveRoute(StreamDirection direction, const IClientAudioRoute& route,
                                      const IVPConnectionEntry& entry) {
    AudioStreamConfig& stream = Stream(direction);
    // A route with kFilePort names no port of its own, so the port is found through the call; any
    // other number is used as it stands.
    const auto port = route.portIdx == IClientAudioRoute::kFilePort ? stream.FindPortOf(entry, route.isPlayback)
                                                                    : std::optional{route.portIdx};
    const bool removed = port && stream.ClearRoute(*port, route.isPlayback);
    // An idle running stream is closed even if this request removed nothing. The result tells only
    // whether a route was removed, not whether the closing worked.
    if (stream.HasRoutes() || !IsClosable(direction)) return removed;

    if (direction == StreamDirection::Duplex) {
        FC_LOG(8, kModule, "SetConnectionAudioRoute() NO route set anymore on DUPLEX stream, closing stream...");
    } else {
        FC_LOG(8, kModule,
               "SetConnectionAudioRoute() NO " << NamesOf(direction).upper << " route set anymore, closing stream...");
    }
    CloseStream(direction);
    return removed;
}

bool IClientAudioManager::ClearAllRoutesOfConnection(ConnectionToken token, int channel) {
    const std::lock_guard lock{mutex_};
    return ClearRoutesOf(token, channel);
}

bool IClientAudioManager::ClearRoutesOf(ConnectionToken token, int channel) {
    FC_LOG(8, kModule, "ClearAllRoutesOfConnection() callToken=" << token << ", id=" << channel);
    const IVPConnectionEntry* entry = Connections().GetConnectionEntry(token);
    if (!entry) {
        FC_LOG(4, kModule,
               "ClearAllRoutesOfConnection() connection entry with callToken=" << token << " does NOT exist!!");
        return false;
    }

    bool result = true;
    for (const StreamDirection direction : kClosingOrder) {
        AudioStreamConfig& stream = Stream(direction);
        if (!IsInitialized() || stream.status == StreamStatus_Stopped) continue;
        // Both sides are tried on each stream, since a call can hold both on a duplex one.
        for (const bool playback : {false, true}) {
            if (const auto port = stream.FindPortOf(*entry, playback)) stream.ClearRoute(*port, playback);
        }
        const StreamNames& names = NamesOf(direction);
        // Waits for the stream's next signal while the mutex is held, so other route changes wait
        // as well. A timeout is only logged; FinishDeregisterIvpConnection still keeps the entry
        // while a stream may use old routes.
        if (!stream.closingPending && !stream.WaitOnNextSignal()) {
            FC_LOG(4, kModule, "ClearAllRoutesOfConnection() " << names.lower << " stream SyncPoint TIMED OUT !!");
        }
        // Other calls may still be on the stream, which then stays open.
        if (stream.HasRoutes() || !IsClosable(direction)) continue;
        FC_LOG(8, kModule,
               "ClearAllRoutesOfConnection() NO route set anymore on " << names.upper << " stream, closing stream...");
        result = CloseStream(direction);
    }
    FC_LOG(16, kModule,
           "ClearAllRoutesOfConnection() leaving, callToken=" << token << ", result=" << (result ? "true" : "false"));
    return result;
}

bool IClientAudioManager::ClearAllRoutes() {
    FC_LOG(8, kModule, "ClearAllRoutes()");
    const std::lock_guard lock{mutex_};
    bool result = true;
    if (IsInitialized()) {
        for (const StreamDirection direction : kClosingOrder) {
            if (!IsClosable(direction)) continue;
            FC_LOG(8, kModule,
                   "ClearAllRoutes() NO route set anymore on " << NamesOf(direction).upper
                                                               << " stream, closing stream...");
            // The call stands before the && so that it is made even after an earlier failure: if
            // playback fails to close, capture is still closed and the result stays false.
            // Terminate below follows the same pattern.
            result = CloseStream(direction) && result;
        }
        result = Terminate() && result;
    }
    FC_LOG(16, kModule, "ClearAllRoutes() leaving, result=" << (result ? "true" : "false"));
    return result;
}

// Keeps a stream from being closed a second time while a closing is already pending.
bool IClientAudioManager::IsClosable(StreamDirection direction) {
    return Stream(direction).status == StreamStatus_Running && !Stream(direction).closingPending;
}
