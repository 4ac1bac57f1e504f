#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "media/audio_path.h"
#include "media/filters/gain.h"
#include "media/media_statistics.h"
#include "media/receive/track_table.h"
#include "media/recovery/recovery_processor.h"

/// The receiving half of a media processor: media frames in, one mix out.
///
/// `Receive` belongs to the receiving thread and the two reads to the playback thread; the rest may come from any.
/// Lock order: this class's mutex, which playback never takes; the track table's; a jitter buffer's.
class ReceivePath {
public:
    explicit ReceivePath(const ivpmedia_gain_plugin_struct& gain) : gain_{gain} {}

    /// Nothing unconfigures the direction.
    void SetPath(const std::optional<ap_path_>& path);
    void SetRecovery(std::unique_ptr<RecoveryProcessor> recovery);
    std::optional<ivpcodecs_dsphelper_config_> EnableDspHelper(std::uint32_t stream);
    void SetPeerToPeer(bool p2p) { p2p_ = p2p; }
    void SetPaused(bool paused) { paused_ = paused; }

    void Receive(FramePtr frame);

    /// See `ivpmedia_read_mixed_audio_data`, and its `_no_copy` form.
    int Read(std::span<std::int16_t> out);
    int ReadNoCopy(FramePtr& block, std::size_t wantedBytes);

    TrackTable& Tracks() { return tracks_; }
    const TrackTable& Tracks() const { return tracks_; }

    /// Adds this half's counters to `statistics`.
    void AddStatistics(statistics_& statistics, bool reset);
    void WriteState(std::ostream& out) const;

private:
    void ivpmedia_process_incoming_audio_frame(FramePtr frame, const ap_path_& path);

    const ivpmedia_gain_plugin_struct& gain_;
    std::atomic<bool> p2p_ = false;
    std::atomic<bool> paused_ = false;
    std::atomic<bool> rawFrames_ = false;
    TrackTable tracks_;

    std::mutex mutex_;
    std::optional<ap_path_> path_;
    std::unique_ptr<RecoveryProcessor> recovery_;
    std::uint64_t packetsReceived_ = 0;
};
