/// Connects calls to the ports of audio devices: the base of the audio drivers. A stream is opened with its first
/// route, and closed when its last has gone.
///
/// Any thread but an audio thread. Locks, in order: this manager's, the audio library's, a stream's.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "audio/routing/stream_clean_up.h"
#include "audio/routing/stream_config.h"

class IClientAudioManager : public IVPMediaAudioDriverManager {
public:
    using StreamDirection = AudioStreamConfig::StreamDirection;

    /// The driver that the settings name; null when they name one that this client does not have.
    static std::unique_ptr<IClientAudioManager> Create();

    /// While set, nothing that a device captures is sent.
    static inline std::atomic<bool> mMuteOutgoingAudio = false;

    bool RegisterIvpConnection(ConnectionToken token, direct_ap_* processor, int channel, void* userData) override;
    /// Takes the call off every port. Always true.
    bool InitDeregisterIvpConnection(ConnectionToken token, int channel) override;
    /// False while an audio thread may still be using the call, and for one whose deregistration has not begun.
    bool FinishDeregisterIvpConnection(ConnectionToken token) override;

    /// Sets the route, or removes it when its level is not above 0. False when it is refused, or was not there.
    bool SetConnectionAudioRoute(ConnectionToken token, const IClientAudioRoute& route);

    /// False for an unknown call, and when a stream fails to close.
    bool ClearAllRoutesOfConnection(ConnectionToken token, int channel);

    /// Closes every stream. The destructor of each driver calls it, while the driver can still close them.
    bool ClearAllRoutes();

    bool IsRouteConfigChangePending() const;

    /// The calls that have lost their device since it was last asked.
    virtual std::optional<AudioStreamCleanUpInfo> CheckAndHandleStreamCleanUp() { return std::nullopt; }

    virtual bool IsInitialized() const { return true; }
    virtual bool Initialize() { return true; }
    virtual bool Terminate() { return true; }

    /// In Hz, from the settings.
    static int GetPlaybackSamplingRate();
    static int GetCaptureSamplingRate();
    static int GetMdxPlaybackSamplingRate() { return GetPlaybackSamplingRate(); }
    static int GetMdxCaptureSamplingRate() { return GetCaptureSamplingRate(); }

protected:
    // What a driver supplies. All are called with the manager's mutex held.

    /// Whether the route's device has such a port.
    virtual bool HasPortFor(const IClientAudioRoute& route) const = 0;
    virtual void OnRouteForUnknownCall() const {}
    /// Whether the route's device captures and plays in one stream, which then excludes the other two.
    virtual bool IsDuplexDevice(const IClientAudioRoute& /*route*/) const { return false; }

    /// Leaves a stopped stream running, with its format set.
    virtual bool OpenStream(StreamDirection direction, const IClientAudioRoute& route, int sampleRate,
                            int framesPerBuffer) = 0;
    /// Returns with the stream reset and its audio thread gone from it.
    virtual bool CloseStream(StreamDirection direction) = 0;

    AudioStreamConfig& Stream(StreamDirection direction) { return streams_[static_cast<int>(direction) - 1]; }

private:
    bool SetConnectionAudioRouteCommon(const IClientAudioRoute& route, IVPConnectionEntry& entry);
    bool AddRoute(StreamDirection direction, const IClientAudioRoute& route, IVPConnectionEntry& entry);
    bool RemoveRoute(StreamDirection direction, const IClientAudioRoute& route, const IVPConnectionEntry& entry);
    bool MayAddRoute(StreamDirection direction, const IClientAudioRoute& route, const IVPConnectionEntry& entry);
    bool OpenStreamFor(StreamDirection direction, const IClientAudioRoute& route);
    bool ClearRoutesOf(ConnectionToken token, int channel);
    bool IsClosable(StreamDirection direction);

    std::mutex mutex_;  ///< Guards the registry of calls, and orders all changes of the streams.
    std::array<AudioStreamConfig, 3> streams_;
};
