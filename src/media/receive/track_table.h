#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <vector>

#include "media/receive/mixer.h"
#include "media/receive/track.h"
#include "media/receive/user_volumes.h"

/// The tracks of one call, and the volumes at which they play.
///
/// `Deliver` belongs to the receiving thread and the three reads to the playback thread; the rest may come from any.
/// Playback waits only for the exclusive lock, so under that nothing is logged, and no track built or destroyed.
class TrackTable {
public:
    static constexpr std::size_t kMaxTracks = 80;
    /// A sender silent for so long gives up its track when a new sender needs one. Should it speak again, it gets a
    /// new track, with the volume that its user has then.
    static constexpr std::chrono::minutes kIdleTrackLifetime{1};

    TrackTable() { tracks_.reserve(kMaxTracks); }

    /// Gives a frame to the track of its sender, which is created if need be.
    void Deliver(FramePtr frame, const MediaHeader& header, const ap_path_& path, bool p2p);

    /// Adds the mix into `out`. Returns the most bytes that one track gave.
    int Mix(std::span<std::int16_t> out);
    /// Plays the first track alone, whatever its volume. Nothing when there is none.
    std::optional<int> ReadFirstTrack(std::span<std::int16_t> out);
    /// The next frame of the first track that has one, undecoded.
    FramePtr TakeFrame();

    /// These two return the user's resulting values; a resulting volume of 0 ends the user's track.
    UserVolume SetVolume(std::uint32_t userId, std::uint64_t conferenceId, UserVolume setting);
    std::optional<UserVolume> RemoveVolume(std::uint32_t userId, std::uint64_t conferenceId);

    std::optional<UserVolume> Volume(std::uint32_t userId) const;
    std::vector<std::uint32_t> UsersWithVolume() const;
    std::uint16_t ConferenceLevel(std::uint32_t conferenceId) const;

    struct TrackStatistics {
        std::uint32_t key;
        std::optional<JitterStatistics> jitter;  ///< Nothing for a track without a jitter buffer.
    };
    /// In track order.
    std::vector<TrackStatistics> Statistics(bool reset) const;

private:
    using Tracks = std::vector<ap_track_>;

    Tracks::iterator PlaceOf(std::uint32_t userId);
    Tracks::iterator Find(std::uint32_t userId);
    bool ReleaseIdleTrack(SteadyClock::time_point now);
    void UpdateTrack(std::uint32_t userId, UserVolume resulting, std::unique_lock<std::shared_mutex> lock);

    mutable std::shared_mutex mutex_;
    UserVolumeTable volumes_;
    Tracks tracks_;  ///< By `ap_track_::Key`.
    Mixer mixer_;
};
