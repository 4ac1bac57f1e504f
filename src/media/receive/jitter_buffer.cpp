// Creation and the write side. The read side is in jitter_playout.cpp.

#include "media/receive/jitter_buffer.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "foundation/clock.h"
#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"
#include "ivp/media_frame.h"

namespace {

using Time = std::chrono::milliseconds;

// The 16-bit sequence counter takes this many steps to come back to the same number.
constexpr int kSequenceRange = 0x10000;
/// A sequence number up to this far behind the newest is late, and one up to this far ahead is simply next.
constexpr int kSequenceWindow = 4094;
// Multiplied by the packet duration in `MakeLimits`: with 20 ms packets the pause is 163,820 ms.
constexpr int kLongPausePackets = 8191;
// With 20 ms packets, an interval above 200 ms counts as a break, and its length is not taken for
// jitter.
constexpr int kAudioGapPackets = 10;
// Depth beyond what the longest buffer time holds, so that small bursts and duplicates do not push
// out the oldest packet at once.
constexpr std::size_t kSpareDepth = 16;
constexpr unsigned kCountLogInterval = 100;

// Shared by all buffers and used for the log lines alone, hence atomic and under no mutex.
std::atomic<unsigned> buffersCreated = 0;
std::atomic<unsigned> buffersDestroyed = 0;

/// A sender chooses how often these happen, so each line is written at most once a period, for all buffers.
LogThrottle missesLogged;
LogThrottle badPacketsLogged;
LogThrottle badForMissedLogged;
LogThrottle badSectionsLogged;
LogThrottle unskippableLogged;
LogThrottle skipsRefusedLogged;

/// Writes the lines that the playback thread has left.
void Report(const PlaybackFaults& faults) {
    // The count and the log level are tested first, so a fault that did not occur, or a level that
    // is off, leaves the throttle untouched. A result of 0 suppresses the line.
    const auto logged = [](LogThrottle& throttle, unsigned level, std::uint32_t count) -> std::uint64_t {
        return count > 0 && IsLogLevelOn(level) ? throttle.Count(count) : 0;
    };
    if (const auto count = logged(missesLogged, 2, faults.misses)) {
        FC_LOG(2, "Collections", "JB-Process-next/CC: Got Missed" << LogThrottleCount{count});
    }
    if (const auto count = logged(badPacketsLogged, 8, faults.bad_packets)) {
        FC_LOG(8, "Collections",
               "read_and_process_next_chunk() BAD packet, decode result=" << faults.last_result
                                                                          << LogThrottleCount{count});
    }
    if (const auto count = logged(badForMissedLogged, 8, faults.bad_for_missed)) {
        FC_LOG(8, "Collections",
               "read_and_process_next_chunk() BAD packet, decode missed result=" << faults.last_missed_result
                                                                                 << LogThrottleCount{count});
    }
    if (const auto count = logged(badSectionsLogged, 8, faults.bad_sections)) {
        FC_LOG(8, "Collections",
               "read_and_process_next_chunk() BAD section, decode result="
                   << faults.last_result << " media_read_offset=" << faults.last_offset << LogThrottleCount{count});
    }
    if (const auto count = logged(unskippableLogged, 64, faults.unskippable)) {
        FC_LOG(64, "Collections",
               "discard_oldest_block() NO codec or skip function, HAD TO DISCARD ENTIRE PACKET!!"
                   << LogThrottleCount{count});
    }
    if (const auto count = logged(skipsRefusedLogged, 8, faults.skips_refused)) {
        FC_LOG(8, "Collections",
               "discard_oldest_block() block skip FAILED, HAD TO DISCARD ENTIRE PACKET!!" << LogThrottleCount{count});
    }
}

// Example: 20 ms packets, 16 bytes per ms, expected 40, minimum 20 and maximum 100 give a maximum
// of max(100, 20 + 80) = 100 ms, jitter ranges of 80 and 40 ms, a packet size of 320 bytes and a
// depth of 100 / 20 + 16 = 21.
JitterLimits MakeLimits(const JitterConfig& config, Time packetDuration, std::int64_t bytesPerMs) {
    const Time expected = std::max(config.expected, config.minimum);
    if (expected != config.expected) {
        FC_LOG(4, "Collections",
               "JB-create: expected jitter to small, setting to minimum jitter, before: "
                   << config.expected.count() << " now: " << expected.count());
    }
    // Keeps the starting target of 2 * expected within the ceiling of `AdaptTarget`, which is the
    // maximum less one packet.
    const Time maximum = std::max(config.maximum, packetDuration + 2 * expected);
    if (maximum != config.maximum) {
        FC_LOG(4, "Collections",
               "JB-create: maximum buffer too small for the expected jitter, before: " << config.maximum.count()
                                                                                       << " now: " << maximum.count());
    }
    // Both jitter ranges are doubled because `MeasureJitter` passes twice the measured jitter to
    // `AdaptTarget`. The packet duration must not be 0, as the depth is divided by it.
    return {.is_auto_delete_on_reduction = config.reduceByAutoDelete,
            .buffer_reduce_waiting_period = config.reduceWaitingPeriod,
            .packet_duration = packetDuration,
            .max_bf_time = maximum,
            .expected_jitter_range = 2 * expected,
            .min_jitter_range = 2 * config.minimum,
            .rx_interval_threshold = kLongPausePackets * packetDuration,
            .max_audio_gap_allowed = kAudioGapPackets * packetDuration,
            .size_time_ratio = bytesPerMs,
            .packet_media_size = bytesPerMs * packetDuration.count(),
            .max_bf_size = bytesPerMs * maximum.count(),
            .max_bf_size_tolerance = bytesPerMs * (maximum + 2 * packetDuration).count(),
            .max_depth = static_cast<std::size_t>(maximum / packetDuration) + kSpareDepth};
}

// Takes no lock, so it suits only a buffer that no other thread can reach yet. Three of the
// printed names share the packet duration, and two share the packet size.
std::ostream& operator<<(std::ostream& out, const jitter_bf_& jb) {
    const JitterLimits& limits = jb.limits;
    const std::pair<const char*, std::int64_t> members[] = {
        {"is_auto_delete_on_reduction", limits.is_auto_delete_on_reduction},
        {"min_bf_time", limits.packet_duration.count()},
        {"max_bf_time", limits.max_bf_time.count()},
        {"packet_duration", limits.packet_duration.count()},
        {"packet_media_size", limits.packet_media_size},
        {"size_time_ratio", limits.size_time_ratio},
        {"min_bf_size", limits.packet_media_size},
        {"expected_jitter_range", limits.expected_jitter_range.count()},
        {"min_jitter_range", limits.min_jitter_range.count()},
        {"max_bf_size", limits.max_bf_size},
        {"max_bf_size_tolerance", limits.max_bf_size_tolerance},
        {"buffer_reduce_waiting_period", limits.buffer_reduce_waiting_period},
        {"max_depth", static_cast<std::int64_t>(limits.max_depth)},
        {"rx_interval_threshold", limits.rx_interval_threshold.count()},
        {"max_audio_gap_allowed", limits.max_audio_gap_allowed.count()},
        {"target_bf_enlarge_time", jb.target_bf_enlarge_time.count()},
        {"target_bf_enlarge_size", limits.SizeOf(jb.target_bf_enlarge_time)},
        {"max_increase_time_step", limits.packet_duration.count()},
    };
    for (const auto& [name, value] : members) out << "\n  " << name << ": " << value;
    return out;
}

// What `PlaceOnTimeLine` finds out about a packet, for `MeasureJitter` and `Insert` to use.
struct Placement {
    Time txStamp;
    bool afterBreak;  ///< Its arrival says nothing about jitter.
};

/// Turns a sequence number into a position on the time line, and moves the line on if the packet is the newest.
Placement PlaceOnTimeLine(jitter_bf_& jb, std::uint16_t sequence, Time now) {
    const JitterLimits& limits = jb.limits;
    const bool first = !jb.latest_rx_stamp;
    const Time interval = now - jb.latest_rx_stamp.value_or(now);
    // Late packets move this too, so the interval runs between any two arrivals, while
    // `cmp_newest` keeps the arrival of the newest packet.
    jb.latest_rx_stamp = now;
    bool afterBreak = first || interval > limits.max_audio_gap_allowed;

    // The cast makes the difference wrap: with 5 as the latest, 65533 is 8 behind.
    const int behind = static_cast<std::uint16_t>(jb.latest_sequence - sequence);
    // Cleared by each packet and set again only by a late one, so it speaks of the directly
    // preceding packet alone.
    const auto previousLate = std::exchange(jb.late_sequence, std::nullopt);
    if (!first && behind > 0 && behind <= kSequenceWindow && interval < limits.rx_interval_threshold) {
        // Consecutive old numbers, with nothing newer for a long time: the sender has begun to count again.
        const bool restarted = previousLate == static_cast<std::uint16_t>(sequence - 1) &&
                               now - jb.cmp_newest.rx_stamp > limits.max_audio_gap_allowed;
        if (!restarted) {
            // A late packet leaves the latest number and stamp alone and is counted back from
            // them: with 20 ms packets and number 100 at 2000 ms, number 97 goes to 1940 ms.
            jb.late_sequence = sequence;
            return {jb.latest_tx_stamp - behind * limits.packet_duration, afterBreak};
        }
        // The restarted count goes on below as a large step forward, so stamps still grow: from
        // 1000 to 2 is 64538 packets ahead. Such a jump must not be measured as jitter.
        afterBreak = true;
    }

    int ahead = static_cast<std::uint16_t>(sequence - jb.latest_sequence);
    // A number below the latest needs no correction, since the 16-bit difference already holds the
    // wrap. From 100 to 150 after such a pause is 65586 packets, not 50.
    if (interval > limits.rx_interval_threshold && sequence >= jb.latest_sequence && ahead <= kSequenceWindow) {
        ahead += kSequenceRange;  // The counter went once around during the pause.
    }
    jb.latest_sequence = sequence;
    jb.latest_tx_stamp += ahead * limits.packet_duration;
    // A first sequence number of 0 gives stamp 0, which is not above the default. Without this
    // line the default arrival time of 0 would stay, and the next packet would show enormous
    // jitter.
    if (first) jb.cmp_newest = {jb.latest_tx_stamp, now};
    return {jb.latest_tx_stamp, afterBreak};
}

/// Grows the target at once when jitter comes near it, and shrinks it after a long calm.
void AdaptTarget(jitter_bf_& jb, Time jitterRange) {
    const JitterLimits& limits = jb.limits;
    // Leaves room for one packet between the largest target and the buffer's maximum.
    const Time ceiling = limits.max_bf_time - limits.packet_duration;
    Time& target = jb.target_bf_enlarge_time;
    // With a target of 80 ms, a range up to 60 counts as calm. One of 70 only restarts the calm
    // count, and one above 80 also raises the target.
    if (jitterRange > target - target / 4) {
        jb.ClearTrend();
        // Grows by at most one packet duration per arrival: from 80 ms with 20 ms packets, a range
        // of 90 gives 90, but 150 gives 100.
        if (jitterRange > target) target = std::min({jitterRange, target + limits.packet_duration, ceiling});
        return;
    }
    jb.jitter_observed_max = std::max(jb.jitter_observed_max, jitterRange);
    if (++jb.jitter_trend_cnt < limits.buffer_reduce_waiting_period) return;
    // Shrinks to the widest range seen during the calm, but not below the configured minimum.
    target = std::min(std::max(jb.jitter_observed_max, limits.min_jitter_range), ceiling);
    jb.ClearTrend();
    // Must follow `ClearTrend`, which resets this flag.
    jb.check_bf_reduction = limits.is_auto_delete_on_reduction;
}

void MeasureJitter(jitter_bf_& jb, Placement placement, Time now) {
    const JitterState::Arrival arrival{placement.txStamp, now};
    // A late packet becomes the older of the pair and leaves the newest in place, so its arrival
    // distance comes out negative or 0.
    jb.cmp_older = arrival.tx_stamp > jb.cmp_newest.tx_stamp ? std::exchange(jb.cmp_newest, arrival) : arrival;
    ++jb.statistics.jitter_val_cnt;
    if (placement.afterBreak) {
        jb.target_bf_enlarge_time = jb.limits.expected_jitter_range;
        // After a break, adaptation restarts from the configured range instead of what was learnt
        // before.
        jb.ClearTrend();
        return;
    }

    const Time rxDistance = jb.cmp_newest.rx_stamp - jb.cmp_older.rx_stamp;
    // In order, 20 ms apart when sent and 50 ms apart on arrival gives 30. A packet sent 40 ms
    // before the newest but arriving 30 ms after it gives |40 + 30| = 70.
    const Time jitter = std::chrono::abs(jb.cmp_newest.tx_stamp - jb.cmp_older.tx_stamp - rxDistance);
    const auto jitterMs = static_cast<std::uint64_t>(jitter.count());
    jb.statistics.jitter_accum += jitterMs;
    // Packets that arrive within the same millisecond count towards the sum and the target, but
    // not towards the maximum.
    if (rxDistance != Time{0}) jb.statistics.jitter_max = std::max(jb.statistics.jitter_max, jitterMs);
    AdaptTarget(jb, 2 * jitter);
}

void Insert(jitter_bf_& jb, JitterPacket packet) {
    // Needs the mutex held. Dropping the oldest first keeps the size within `max_depth` + 1, the
    // capacity reserved by the constructor, so the insertion never reallocates.
    if (jb.packets.size() > jb.limits.max_depth) jb.DropHead();
    if (!jb.packets.empty() && packet.tx_stamp <= jb.packets.back().tx_stamp) ++jb.statistics.packets_disordered;
    // A duplicate goes behind its twin, and is outdated once that has played.
    const auto place = std::ranges::upper_bound(jb.packets, packet.tx_stamp, {}, &JitterPacket::tx_stamp);
    jb.packets.insert(place, std::move(packet));
}

}  // namespace

Time JitterClock() {
    return std::chrono::duration_cast<Time>(SteadyClock::now().time_since_epoch());
}

jitter_bf_::jitter_bf_(const JitterLimits& bufferLimits, PayloadDecoder payloadDecoder, bool copyOutput)
    : limits{bufferLimits}, copy_output{copyOutput}, decoder{std::move(payloadDecoder)} {
    target_bf_enlarge_time = limits.expected_jitter_range;
    packets.reserve(limits.max_depth + 1);
}

jitter_bf_::~jitter_bf_() {
    // Logs the 1st, 101st, 201st and so on, as the count before the increment is tested.
    if (const unsigned before = buffersDestroyed++; before % kCountLogInterval == 0) {
        FC_LOG(8, "Collections", "Destroy Jitter buffer count = " << before + 1 << " depth=" << packets.size());
    }
}

std::unique_ptr<jitter_bf_> ivpmedia_jitter_bf_create(const JitterConfig& config, Time packetDuration,
                                                      std::uint32_t bytesPerMs, PayloadDecoder decoder,
                                                      bool copyOutput) {
    constexpr const char* kPostBuffer = " (post-buffer processing), allocating intermediate buffer";
    // The decoder must be asked before it is moved into the buffer below.
    if (decoder.HasDecoder()) FC_LOG(16, "Collections", "jb-create: using decoder" << kPostBuffer);
    if (decoder.HasResampler()) FC_LOG(16, "Collections", "jb-create: using resampler" << kPostBuffer);
    auto jb =
        std::make_unique<jitter_bf_>(MakeLimits(config, packetDuration, bytesPerMs), std::move(decoder), copyOutput);
    if (const unsigned before = buffersCreated++; before % kCountLogInterval == 0) {
        FC_LOG(8, "Collections", "Create Jitter buffer count = " << before + 1);
    }
    FC_LOG(32, "Collections", "initial member values:" << *jb);
    return jb;
}

void ivpmedia_jitter_bf_reset(jitter_bf_& jb) {
    const std::lock_guard lock{jb.mutex};
    jb.packets.clear();
    // Assigns the base part alone, so the mutex, limits and decoder stay. The target is named
    // because its default of 0 is no usable start.
    static_cast<JitterState&>(jb) = {.target_bf_enlarge_time = jb.limits.expected_jitter_range};
}

int ivpmedia_jitter_bf_write(jitter_bf_& jb, FramePtr frame, std::uint16_t sequence) {
    constexpr int kNoFrame = -10;
    if (!frame) return kNoFrame;
    // Size and header are read while the frame is still owned here; `Insert` gets it by move.
    const auto payloadSize = static_cast<int>(frame->PayloadSize());
    const auto header = MediaHeader::Read(frame->data);
    // Taken before the lock, so that waiting for the reader does not look like jitter.
    const Time now = JitterClock();
    frame->media_read_offset = 0;

    std::unique_lock lock{jb.mutex};
    // An empty frame only marks the next packet as the start of a talk spurt. It touches neither
    // the time line nor the statistics.
    if (payloadSize == 0) {
        jb.is_silence_break = true;
        return 0;
    }
    ++jb.statistics.packets_written;
    // Placing comes before measuring, because the restart test needs the arrival of the previous
    // newest packet, which `MeasureJitter` replaces.
    const Placement placement = PlaceOnTimeLine(jb, sequence, now);
    MeasureJitter(jb, placement, now);
    Insert(jb, {.frame = std::move(frame),
                .tx_stamp = placement.txStamp,
                .silence_break = std::exchange(jb.is_silence_break, false),
                .signal_level = header ? header->energy : std::uint16_t{0}});
    // Relaxed order is enough: the flag is only a hint, and the mutex guards the packets.
    jb.drained.store(false, std::memory_order_relaxed);
    // Taken under the lock but logged after it is released, so that the playback thread never
    // waits for a log line.
    const PlaybackFaults faults = std::exchange(jb.unreported, {});
    lock.unlock();

    Report(faults);
    jb.decoder.ReportRefusals();
    return payloadSize;
}

JitterStatistics ivpmedia_jitter_bf_retrieve_stats(jitter_bf_& jb, bool reset) {
    const std::lock_guard lock{jb.mutex};
    // Copying and clearing happen under one lock, so no count is lost between two calls that
    // reset.
    return reset ? std::exchange(jb.statistics, {}) : jb.statistics;
}
