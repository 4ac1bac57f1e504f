/*
 * Keeps the route tables that the control side edits and the working copies that the audio thread
 * reads. SetRoute and ClearRoute change a table under the mutex and raise `routeChanged_`; the
 * next Period copies both tables and lowers it. To take a call off, clear its route and then call
 * WaitOnNextSignal before the call is destroyed.
 */
#include "audio/routing/stream_config.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "foundation/log.h"

namespace {

constexpr std::chrono::milliseconds kSyncPointTimeout{500};

}  // namespace

// The audio thread raises `inPeriod_` and then reads `routeChanged_`; the control side does the reverse. Both in
// sequential order, so at least one of them sees the other.
AudioStreamConfig::Period::Period(AudioStreamConfig& stream) : stream_{stream} {
    stream_.inPeriod_ = true;
    routesChanged_ = stream_.routeChanged_;
    if (!routesChanged_) return;
    const std::lock_guard lock{stream_.routeMutex_};
    stream_.capture_.working = stream_.capture_.routes;
    stream_.playback_.working = stream_.playback_.routes;
    // Lowered under the same lock as the copy, so a change cannot slip in between and be lost.
    stream_.routeChanged_ = false;
}

AudioStreamConfig::Period::~Period() {
    stream_.inPeriod_ = false;
    if (!stream_.syncWaiting_) return;
    // Taking the lock keeps the notification from falling between the waiter's check and its
    // sleep, where it would be missed.
    const std::lock_guard lock{stream_.routeMutex_};
    stream_.syncPoint_.notify_all();
}

bool AudioStreamConfig::WaitOnNextSignal() {
    std::unique_lock lock{routeMutex_};
    // Raised before the predicate is first checked: either the ending period sees the flag and
    // notifies, or the check already sees the period over.
    syncWaiting_ = true;
    const bool signalled = syncPoint_.wait_for(lock, kSyncPointTimeout, [this] { return !MayUseOldRoutes(); });
    syncWaiting_ = false;
    return signalled;
}

void AudioStreamConfig::Reset() {
    FC_LOG(16, "Collections", "ResetStreamConfig()");
    status = StreamStatus_Stopped;
    closingPending = false;
    format = {};
    const std::lock_guard lock{routeMutex_};
    capture_.routes = capture_.working = playback_.routes = playback_.working = {};
    routeChanged_ = false;
}

std::optional<int> AudioStreamConfig::FindEmptyChannel(const IClientAudioRoute& route) const {
    // Searching for null finds the lowest free port. A fixed port is returned even if occupied,
    // and SetRoute then replaces its call.
    if (route.portIdx == IClientAudioRoute::kFilePort) return FindPortWith(nullptr, route.isPlayback);
    return route.portIdx >= 0 && route.portIdx < kMaxPorts ? std::optional{route.portIdx} : std::nullopt;
}

std::optional<int> AudioStreamConfig::FindPortOf(const IVPConnectionEntry& entry, bool playback) const {
    return FindPortWith(&entry, playback);
}

std::optional<int> AudioStreamConfig::FindPortWith(const IVPConnectionEntry* entry, bool playback) const {
    const RouteTable& routes = Side(playback).routes;
    // A failed search gives the index 64, which equals `kMaxPorts` and becomes nothing.
    const auto port = static_cast<int>(std::find(routes.begin(), routes.end(), entry) - routes.begin());
    return port < kMaxPorts ? std::optional{port} : std::nullopt;
}

void AudioStreamConfig::SetRoute(int port, const IClientAudioRoute& route, IVPConnectionEntry& entry) {
    const std::lock_guard lock{routeMutex_};
    Ports& ports = Side(route.isPlayback);
    ports.routes.at(port) = &entry;
    ports.records.at(port) = route;
    routeChanged_ = true;
}

bool AudioStreamConfig::ClearRoute(int port, bool playback) {
    const std::lock_guard lock{routeMutex_};
    // The record stays behind, so RouteRecord still returns the last route of a cleared port.
    if (!std::exchange(Side(playback).routes.at(port), nullptr)) return false;
    routeChanged_ = true;
    return true;
}

bool AudioStreamConfig::HasRoutes() const {
    return capture_.routes != RouteTable{} || playback_.routes != RouteTable{};
}

IClientAudioRoute AudioStreamConfig::RouteRecord(int port, bool playback) const {
    const std::lock_guard lock{routeMutex_};
    return Side(playback).records.at(port);
}
