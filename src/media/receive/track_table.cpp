/*
 * Routes incoming frames to their senders' tracks and lets playback read from the same tracks. The
 * vector stays sorted by key, so lookups are binary searches. Writing into a known track needs
 * only the shared lock and can run beside the mix; adding or removing a track, changing a volume
 * and taking an undecoded frame need the exclusive one. Tracks point at records in the volume
 * table, which is why one mutex guards both.
 */
#include "media/receive/track_table.h"

#include <algorithm>
#include <utility>

#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"
#include "ivp/media_frame.h"

namespace {

/// The frames of a new sender are refused as fast as the sender sends them.
LogThrottle allInUseLogged;

}  // namespace

void TrackTable::Deliver(FramePtr frame, const MediaHeader& header, const ap_path_& path, bool p2p) {
    const auto now = SteadyClock::now();
    std::shared_lock reading{mutex_};
    // Raw frames share the one track that was made with user id 0, so the first entry will do. In
    // an empty table that equals the end, and the track is made below.
    if (const auto known = path.rawFrames ? tracks_.begin() : Find(header.userId); known != tracks_.end()) {
        known->lastArrival = now;
        assign_frame_to_track(*known, std::move(frame), header.frameCounter);
        return;
    }
    // Others can still remove tracks once the lock is gone, so this count may be too high later,
    // but not too low.
    std::size_t inUse = tracks_.size();  // No other thread adds one.
    reading.unlock();
    if (inUse >= kMaxTracks && !ReleaseIdleTrack(now)) {
        FC_LOG_THROTTLED(allInUseLogged, 4, "Collections",
                         "ap: NO new tracks - all in use!! nbr tracks in use: " << inUse);
        return;
    }

    // The decoder is built and the first frame stored with no table lock held; no other thread can
    // see the track before it is inserted.
    auto track = ap_track_::Create(header, path, p2p);
    if (!track) return;
    track->lastArrival = now;
    assign_frame_to_track(*track, std::move(frame), header.frameCounter);

    std::unique_lock writing{mutex_};
    // Volume and place are looked up only now, because either may have changed while the track was
    // built. The room reserved for kMaxTracks keeps the insertion from reallocating under the
    // lock.
    track->user = volumes_.Find(track->userId);
    const auto volume = track->Volume().volume;
    const auto place = PlaceOf(track->userId);
    tracks_.insert(place, std::move(*track));
    inUse = tracks_.size();
    writing.unlock();
    FC_LOG(16, "Collections",
           "ap: NEW track employed [uid=" << header.userId << ", vol=" << volume << "], nbr tracks in use: " << inUse);
}

int TrackTable::Mix(std::span<std::int16_t> out) {
    const std::shared_lock lock{mutex_};
    return mixer_.Mix(tracks_, volumes_, out);
}

std::optional<int> TrackTable::ReadFirstTrack(std::span<std::int16_t> out) {
    const std::shared_lock lock{mutex_};
    // Raw mode gives nothing here either, as its track has no jitter buffer to read samples from.
    if (tracks_.empty() || !tracks_.front().jitterBuffer) return std::nullopt;
    return ivpmedia_jitter_bf_read_samples(*tracks_.front().jitterBuffer, out, kUnityVolume);
}

FramePtr TrackTable::TakeFrame() {
    // Exclusive, because a pending frame is moved out here and Deliver replaces it under the
    // shared lock.
    const std::lock_guard lock{mutex_};
    for (auto& track : tracks_) {
        auto frame =
            track.jitterBuffer ? ivpmedia_jitter_bf_read_no_copy(*track.jitterBuffer) : std::move(track.pendingFrame);
        if (frame) return frame;
    }
    return nullptr;
}

UserVolume TrackTable::SetVolume(std::uint32_t userId, std::uint64_t conferenceId, UserVolume setting) {
    std::unique_lock lock{mutex_};
    const UserVolume resulting = volumes_.Set(userId, conferenceId, setting);
    // The lock is handed over still held, so no reader gets between the change of the record and
    // that of the track.
    UpdateTrack(userId, resulting, std::move(lock));
    return resulting;
}

std::optional<UserVolume> TrackTable::RemoveVolume(std::uint32_t userId, std::uint64_t conferenceId) {
    std::unique_lock lock{mutex_};
    const auto resulting = volumes_.Remove(userId, conferenceId);
    if (resulting) UpdateTrack(userId, *resulting, std::move(lock));
    return resulting;
}

std::optional<UserVolume> TrackTable::Volume(std::uint32_t userId) const {
    const std::shared_lock lock{mutex_};
    const auto* const user = volumes_.Find(userId);
    return user ? std::optional{user->resulting} : std::nullopt;
}

std::vector<std::uint32_t> TrackTable::UsersWithVolume() const {
    const std::shared_lock lock{mutex_};
    return volumes_.UserIds();
}

std::uint16_t TrackTable::ConferenceLevel(std::uint32_t conferenceId) const {
    const std::shared_lock lock{mutex_};
    return volumes_.ConferenceLevel(conferenceId);
}

std::vector<TrackTable::TrackStatistics> TrackTable::Statistics(bool reset) const {
    const std::shared_lock lock{mutex_};
    std::vector<TrackStatistics> all;
    all.reserve(tracks_.size());
    for (const auto& track : tracks_) {
        all.push_back({.key = track.Key()});
        if (track.jitterBuffer) all.back().jitter = ivpmedia_jitter_bf_retrieve_stats(*track.jitterBuffer, reset);
    }
    return all;
}

TrackTable::Tracks::iterator TrackTable::PlaceOf(std::uint32_t userId) {
    // Keys are byte-swapped ids, so the order is not numeric: user 256 has key 0x00010000 and
    // comes before user 1 with key 0x01000000.
    return std::ranges::lower_bound(tracks_, ap_track_::KeyOf(userId), {}, &ap_track_::Key);
}

TrackTable::Tracks::iterator TrackTable::Find(std::uint32_t userId) {
    const auto place = PlaceOf(userId);
    // The search gives the first key not below the wanted one, which may be another user's.
    return place != tracks_.end() && place->userId == userId ? place : tracks_.end();
}

/// Frees the track that has waited longest for a frame, if it has waited for its lifetime. Receiving thread only.
/// Playback waits for the lock only while the track leaves the table; it is destroyed afterwards.
bool TrackTable::ReleaseIdleTrack(SteadyClock::time_point now) {
    std::unique_lock writing{mutex_};
    const auto idlest = std::ranges::min_element(tracks_, {}, &ap_track_::lastArrival);
    // The end means that other threads have emptied the table meanwhile. A wait of exactly the
    // lifetime is enough to lose the track.
    if (idlest == tracks_.end() || now - idlest->lastArrival < kIdleTrackLifetime) return false;
    const ap_track_ freed = std::move(*idlest);
    tracks_.erase(idlest);
    const std::size_t inUse = tracks_.size();
    writing.unlock();
    FC_LOG(16, "Collections", "ap: Track freed, nbr tracks in use: " << inUse);
    return true;
}

/// Follows a change of the user's volume record, and ends the lock under which that was made.
void TrackTable::UpdateTrack(std::uint32_t userId, UserVolume resulting, std::unique_lock<std::shared_mutex> lock) {
    const auto track = Find(userId);
    if (track == tracks_.end()) return;
    // A removal may have destroyed the record that the track points to, so the pointer is renewed
    // before anyone else can take the lock.
    track->user = volumes_.Find(userId);
    if (resulting.volume != 0) return;

    const ap_track_ freed = std::move(*track);
    tracks_.erase(track);
    const std::size_t inUse = tracks_.size();
    lock.unlock();
    FC_LOG(16, "Collections", "ap: Track freed, nbr tracks in use: " << inUse);
}
