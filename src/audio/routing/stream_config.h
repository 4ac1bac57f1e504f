/// One stream of an audio driver, and which call is on each of its ports.
///
/// The control side (under the audio manager's mutex) changes the route tables. The stream's audio thread works on a
/// copy, which it renews at the start of a `Period`. So only a period that is already under way can still see a call
/// that has been taken off, and `WaitOnNextSignal` waits for no more than that.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "client/task/audio_route.h"
#include "media/driver/audio_driver_manager.h"

enum StreamStatus { StreamStatus_Stopped, StreamStatus_Opening, StreamStatus_Running, StreamStatus_Closing };

class AudioStreamConfig {
public:
    enum class StreamDirection { Capture = 1, Playback = 2, Duplex = 3 };

    static constexpr int kMaxPorts = 64;
    /// The call on each port, or null.
    using RouteTable = std::array<IVPConnectionEntry*, kMaxPorts>;

    struct Format {
        int deviceId = -1;  ///< In the inventory.
        int inputChannels = 0;
        int outputChannels = 0;
        int framesPerBuffer = 0;
        int sampleRate = 0;
    };

    /// One round of the audio thread. The calls in its tables stay alive until it ends.
    class Period {
    public:
        /// Locks only when the routes have changed, or when the control side is waiting.
        explicit Period(AudioStreamConfig& stream);
        Period(const Period&) = delete;
        Period& operator=(const Period&) = delete;
        ~Period();

        const RouteTable& Capture() const { return stream_.capture_.working; }
        const RouteTable& Playback() const { return stream_.playback_.working; }
        bool RoutesChanged() const { return routesChanged_; }

    private:
        AudioStreamConfig& stream_;
        bool routesChanged_;
    };

    /// Stopped, with no routes. Only while no audio thread serves the stream.
    void Reset();

    /// The port for a new route: its own, or for a file route the lowest free one. Nothing when there is no such port.
    std::optional<int> FindEmptyChannel(const IClientAudioRoute& route) const;
    std::optional<int> FindPortOf(const IVPConnectionEntry& entry, bool playback) const;

    /// Replaces whatever call the port had.
    void SetRoute(int port, const IClientAudioRoute& route, IVPConnectionEntry& entry);
    /// False when the port had no call.
    bool ClearRoute(int port, bool playback);
    bool HasRoutes() const;

    /// The route that set a port. Any thread.
    IClientAudioRoute RouteRecord(int port, bool playback) const;

    /// Gives the table to `read`, and keeps its calls alive meanwhile. Any thread; the audio thread may be held up.
    template <typename Read>
    auto WithRoutes(bool playback, Read read) const {
        const std::lock_guard lock{routeMutex_};
        return read(Side(playback).routes);
    }

    /// The audio thread has not yet taken the latest routes.
    bool IsRouteChangePending() const { return routeChanged_; }
    /// It may at this moment be using a call that has been taken off.
    bool MayUseOldRoutes() const { return routeChanged_ && inPeriod_; }
    /// Waits until it no longer may. False when that takes more than half a second.
    bool WaitOnNextSignal();
    /// The control side is in `WaitOnNextSignal`, to be woken when the current period ends.
    bool IsSyncWaiting() const { return syncWaiting_; }

    std::atomic<StreamStatus> status = StreamStatus_Stopped;
    /// For a driver that closes asynchronously: while set, the manager leaves the stream alone.
    bool closingPending = false;
    Format format;  ///< Set before an audio thread serves the stream.

private:
    struct Ports {
        RouteTable routes{};
        RouteTable working{};  ///< The audio thread's copy.
        std::array<IClientAudioRoute, kMaxPorts> records;
    };

    Ports& Side(bool playback) { return playback ? playback_ : capture_; }
    const Ports& Side(bool playback) const { return playback ? playback_ : capture_; }
    std::optional<int> FindPortWith(const IVPConnectionEntry* entry, bool playback) const;

    /// Never held across I/O, since the audio thread takes it.
    mutable std::mutex routeMutex_;
    std::condition_variable syncPoint_;
    Ports capture_;
    Ports playback_;
    std::atomic<bool> routeChanged_ = false;
    std::atomic<bool> inPeriod_ = false;
    std::atomic<bool> syncWaiting_ = false;
};
