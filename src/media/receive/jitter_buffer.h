/// The adaptive jitter buffer of one sender. Frames go in as they arrive, and stay coded until they are due.
///
/// The receiving thread writes, the playback thread reads, and any thread may take statistics; each operation holds
/// the buffer's mutex. Neither writing nor reading allocates. Sizes are bytes of PCM at the internal rate. A "tx
/// stamp" is a position on the sender's time line, and an "rx stamp" a time of arrival.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "ivp/frame.h"
#include "media/media_config.h"
#include "media/receive/payload_decoder.h"

struct JitterStatistics {
    std::uint64_t packets_written = 0;
    std::uint64_t packets_read = 0;        ///< Not counted.
    std::uint64_t packets_dropped = 0;     ///< Never played, for any reason.
    std::uint64_t packets_disordered = 0;  ///< Not the newest in the buffer on arrival.
    std::uint64_t drops_on_too_late = 0;
    std::uint64_t drops_on_exceed = 0;
    std::uint64_t drops_on_reduction = 0;  ///< Dropped or shortened.

    // Reads that gave nothing.
    std::uint64_t out_of_packets = 0;
    std::uint64_t ret_silence_prebuf = 0;
    std::uint64_t ret_silence_gap = 0;

    // Jitter in ms, sampled by each write.
    std::uint64_t jitter_accum = 0;
    std::uint64_t jitter_val_cnt = 0;
    std::uint64_t jitter_max = 0;

    // The fill in bytes, sampled by each read.
    std::uint64_t buffer_accum = 0;
    std::uint64_t buffer_val_cnt = 0;
    std::uint64_t buffer_min = 0xFFFFFF;
    std::uint64_t buffer_max = 0;
};

struct JitterPacket {
    FramePtr frame;
    std::chrono::milliseconds tx_stamp{0};
    bool silence_break = false;      ///< Starts a talk spurt.
    std::uint16_t signal_level = 0;  ///< The energy that the sender declares.
    std::int64_t skipped_size = 0;   ///< Cut from its front to shrink the buffer.
};

/// What a jitter buffer derives from its settings.
struct JitterLimits {
    using Time = std::chrono::milliseconds;

    bool is_auto_delete_on_reduction;
    std::uint32_t buffer_reduce_waiting_period;
    Time packet_duration;
    Time max_bf_time;
    Time expected_jitter_range;
    Time min_jitter_range;
    Time rx_interval_threshold;  ///< After so long a pause, a sequence number no longer tells old from new.
    Time max_audio_gap_allowed;  ///< After so long a pause, adaptation starts afresh.
    std::int64_t size_time_ratio;
    std::int64_t packet_media_size;
    std::int64_t max_bf_size;
    std::int64_t max_bf_size_tolerance;
    std::size_t max_depth;  ///< In packets.

    std::int64_t SizeOf(Time time) const { return size_time_ratio * time.count(); }
};

/// What the playback thread has found wrong since the last write, with the figures of the latest bad unit.
struct PlaybackFaults {
    std::uint32_t misses = 0;          ///< Units rebuilt from the redundancy of the next.
    std::uint32_t bad_packets = 0;     ///< Refused by the decoder from their first byte on.
    std::uint32_t bad_sections = 0;    ///< Refused after other units of their packet.
    std::uint32_t unskippable = 0;     ///< Dropped whole to shrink the buffer: the codec cannot skip.
    std::uint32_t skips_refused = 0;   ///< Dropped whole to shrink the buffer: the codec refused to skip.
    std::uint32_t bad_for_missed = 0;  ///< Refused when a lost unit was to be rebuilt from them.
    int last_result = 0;
    int last_missed_result = 0;
    std::uint32_t last_offset = 0;
};

/// All that a reset restores, but for the packets.
struct JitterState {
    using Time = std::chrono::milliseconds;

    struct Arrival {
        Time tx_stamp{0};
        Time rx_stamp{0};
    };

    // The time line.
    std::optional<Time> latest_rx_stamp;  ///< Nothing before the first packet.
    std::uint16_t latest_sequence = 0;
    Time latest_tx_stamp{0};
    std::optional<std::uint16_t> late_sequence;  ///< Of the last packet, if that was late.
    bool is_silence_break = true;

    // Adaptation.
    Arrival cmp_older;
    Arrival cmp_newest;
    Time target_bf_enlarge_time{0};
    Time jitter_observed_max{0};
    std::uint32_t jitter_trend_cnt = 0;
    bool check_bf_reduction = false;

    // Playout.
    bool is_pre_buffering = true;
    bool has_never_passed_data = true;
    std::optional<Time> last_out_tx_stamp;  ///< The playout clock. Without one, no packet is outdated.
    std::uint32_t consec_tstamp_err_cnt = 0;
    JitterPacket current;                             ///< Has a frame while units of it remain to be decoded.
    std::int64_t nbr_expected_unprocessed_bytes = 0;  ///< What those will give.
    std::span<const std::int16_t> processed;          ///< Decoded, and not yet handed out.
    std::uint16_t processed_signal_level = 0;
    PlaybackFaults unreported;  ///< The playback thread never logs: the next write does.

    JitterStatistics statistics;

    void ClearTrend() {
        jitter_observed_max = Time{0};
        jitter_trend_cnt = 0;
        check_bf_reduction = false;
    }
};

/// The time in which rx stamps are given.
std::chrono::milliseconds JitterClock();

/// For the functions below alone.
struct jitter_bf_ : JitterState {
    jitter_bf_(const JitterLimits& bufferLimits, PayloadDecoder payloadDecoder, bool copyOutput);
    ~jitter_bf_();

    /// Found empty by the reader, and not written since. Lets a mix pass over silent senders without a lock.
    std::atomic<bool> drained = false;
    std::mutex mutex;
    const JitterLimits limits;
    const bool copy_output;
    PayloadDecoder decoder;
    std::vector<JitterPacket> packets;  ///< By tx stamp, oldest first.

    void DropHead() {
        packets.erase(packets.begin());
        ++statistics.packets_dropped;
    }
};

/// `packetDuration` and `bytesPerMs` are above 0. With `copyOutput`, reads overwrite their buffer instead of mixing.
std::unique_ptr<jitter_bf_> ivpmedia_jitter_bf_create(const JitterConfig& config,
                                                      std::chrono::milliseconds packetDuration,
                                                      std::uint32_t bytesPerMs, PayloadDecoder decoder,
                                                      bool copyOutput);

/// Empties the buffer, and restarts adaptation and statistics.
void ivpmedia_jitter_bf_reset(jitter_bf_& jb);

/// `sequence` is the sender's frame counter. Returns the payload's size, or -10 for null. A frame without a payload
/// ends a talk spurt.
int ivpmedia_jitter_bf_write(jitter_bf_& jb, FramePtr frame, std::uint16_t sequence);

JitterStatistics ivpmedia_jitter_bf_retrieve_stats(jitter_bf_& jb, bool reset);

/// Adds the audio that is due into `out`, scaled by `gain` / 10000. Returns its size in bytes; but a buffer that
/// neither decodes nor resamples always reports all of `out`.
int ivpmedia_jitter_bf_read_samples(jitter_bf_& jb, std::span<std::int16_t> out, std::uint16_t gain);

/// Drops the audio that is due, up to the end of a packet. False when no packet was due.
bool ivpmedia_jitter_bf_skip_next_block(jitter_bf_& jb);

/// The declared energy of the audio that plays next; -1 when there is none.
int ivpmedia_jitter_bf_get_current_signal_level(jitter_bf_& jb);

/// Hands over the frame that is due, undecoded; null when there is none.
FramePtr ivpmedia_jitter_bf_read_no_copy(jitter_bf_& jb);

/// Always -1: no signal processor outside the engine is ever active.
inline int ivpmedia_jitter_bf_reset_dsphelper_state(jitter_bf_& /*jb*/) {
    return -1;
}
