// The read side of the jitter buffer: which packet is due, and its way to PCM.

#include <algorithm>
#include <utility>

#include "foundation/log.h"
#include "media/receive/jitter_buffer.h"
#include "media/receive/mix_samples.h"

namespace {

/// So many outdated packets in a row mean that the playout clock is wrong, not the packets.
constexpr std::uint32_t kOutdatedRunLimit = 16;

/// What the playout decision allows to be done with the head of the buffer.
enum class Due {
    Nothing,
    Head,
    Missed,  ///< The packet before it, which may be recovered from it.
};

std::span<const std::uint8_t> UnreadPayload(const JitterPacket& packet) {
    return packet.frame->Payload().subspan(packet.frame->media_read_offset);
}

/// The audio that the buffer holds, with the gaps between its packets.
std::int64_t Fill(const jitter_bf_& jb) {
    auto fill = static_cast<std::int64_t>(jb.processed.size_bytes()) + jb.nbr_expected_unprocessed_bytes;
    if (!jb.packets.empty()) {
        const auto span = std::min(jb.packets.back().tx_stamp - jb.packets.front().tx_stamp, jb.limits.max_bf_time);
        fill += jb.limits.SizeOf(span) + jb.limits.packet_media_size - jb.packets.front().skipped_size;
    }
    return std::max<std::int64_t>(fill, 0);
}

void SampleFill(jitter_bf_& jb) {
    const auto fill = static_cast<std::uint64_t>(Fill(jb));
    JitterStatistics& statistics = jb.statistics;
    statistics.buffer_accum += fill;
    ++statistics.buffer_val_cnt;
    statistics.buffer_min = std::min(statistics.buffer_min, fill);
    statistics.buffer_max = std::max(statistics.buffer_max, fill);
}

/// The marks against which one playout decision measures the fill.
struct Marks {
    explicit Marks(const jitter_bf_& jb)
        : lag{jb.limits.SizeOf(JitterClock() - jb.cmp_newest.rx_stamp)},
          half{jb.limits.SizeOf(jb.target_bf_enlarge_time) / 2 + jb.limits.packet_media_size},
          full{jb.limits.SizeOf(jb.target_bf_enlarge_time) + jb.limits.packet_media_size} {}

    std::int64_t lag;   ///< What should have arrived since the newest packet did; it counts as buffered.
    std::int64_t half;  ///< The fill to aim for.
    std::int64_t full;
};

bool HeadIsOutdated(const jitter_bf_& jb) {
    return !jb.packets.empty() && jb.last_out_tx_stamp && jb.packets.front().tx_stamp <= *jb.last_out_tx_stamp;
}

/// Whatever comes next is played after pre-buffering, however old it is.
void StopPlayoutClock(jitter_bf_& jb) {
    jb.is_pre_buffering = true;
    jb.consec_tstamp_err_cnt = 0;
    jb.last_out_tx_stamp.reset();
}

void discard_outdated_elements(jitter_bf_& jb) {
    while (HeadIsOutdated(jb)) {
        const bool flush = ++jb.consec_tstamp_err_cnt >= kOutdatedRunLimit;
        const std::size_t count = flush ? jb.packets.size() : 1;
        jb.packets.erase(jb.packets.begin(), jb.packets.begin() + static_cast<std::ptrdiff_t>(count));
        jb.statistics.packets_dropped += count;
        jb.statistics.drops_on_too_late += count;
        if (flush) StopPlayoutClock(jb);
    }
    if (jb.packets.empty() && jb.processed.empty()) StopPlayoutClock(jb);
}

/// Cuts back a buffer that a burst has overfilled.
void DropOverfill(jitter_bf_& jb, const Marks& marks) {
    if (Fill(jb) + marks.lag <= marks.full) return;
    if (Fill(jb) + marks.lag > jb.limits.max_bf_size_tolerance) {
        while (!jb.packets.empty() && Fill(jb) + marks.lag > jb.limits.max_bf_size) {
            jb.last_out_tx_stamp = jb.packets.front().tx_stamp;
            jb.DropHead();
            ++jb.statistics.drops_on_exceed;
        }
    }
    while (jb.has_never_passed_data && jb.packets.size() > 1 && Fill(jb) > marks.half) jb.DropHead();
}

/// Cuts the first unit from the head packet. False when the whole packet has to go.
bool ShortenHead(jitter_bf_& jb) {
    if (!jb.decoder.CanSkip()) {
        ++jb.unreported.unskippable;
        return false;
    }
    JitterPacket& head = jb.packets.front();
    const auto payload = UnreadPayload(head);
    const auto skipped = jb.decoder.Skip(payload);
    if (!skipped) ++jb.unreported.skips_refused;
    if (!skipped || skipped->consumed == payload.size()) return false;
    head.frame->media_read_offset += static_cast<std::uint32_t>(skipped->consumed);
    head.skipped_size += static_cast<std::int64_t>(skipped->pcmBytes);
    return true;
}

/// Follows a target that has shrunk.
void Reduce(jitter_bf_& jb, const Marks& marks) {
    while (!jb.packets.empty()) {
        const std::int64_t excess = Fill(jb) + marks.lag - marks.half;
        if (excess < jb.limits.packet_media_size / 2) return;
        ++jb.statistics.drops_on_reduction;
        if (excess < jb.limits.packet_media_size && ShortenHead(jb)) continue;
        const auto dropped = jb.packets.front().tx_stamp;
        jb.DropHead();
        if (jb.packets.empty() || jb.packets.front().tx_stamp != dropped) jb.last_out_tx_stamp = dropped;
    }
}

/// Decides what to do when the head does not follow the packet last played.
Due BridgeGap(jitter_bf_& jb, const Marks& marks, std::chrono::milliseconds& lastOut) {
    const auto duration = jb.limits.packet_duration;
    const auto head = jb.packets.front().tx_stamp;
    if (head <= lastOut + duration) return Due::Head;
    if (head <= lastOut + 2 * duration && jb.decoder.CanRecoverMissed()) {
        lastOut = head - duration;
        return Due::Missed;
    }

    const std::int64_t fill = Fill(jb) + marks.lag;
    if (fill < marks.half) {
        lastOut += duration;  // What is missing may still come.
    } else if (fill <= marks.full - jb.limits.packet_media_size) {
        lastOut = head - duration;
    } else {
        return Due::Head;
    }
    ++jb.statistics.ret_silence_gap;
    return Due::Nothing;
}

Due OutOfPackets(jitter_bf_& jb) {
    jb.is_pre_buffering = true;
    ++jb.statistics.out_of_packets;
    return Due::Nothing;
}

/// The playout decision. A head that is due becomes the current packet; one that is only to be recovered from stays.
Due jitter_bf_read(jitter_bf_& jb) {
    if (jb.packets.empty()) return OutOfPackets(jb);
    const Marks marks{jb};
    if (jb.packets.front().silence_break) jb.is_pre_buffering = true;
    if (jb.is_pre_buffering) {
        if (Fill(jb) + marks.lag < marks.half) {
            ++jb.statistics.ret_silence_prebuf;
            return Due::Nothing;
        }
        jb.ClearTrend();
    }

    if (HeadIsOutdated(jb)) {
        jb.ClearTrend();
        discard_outdated_elements(jb);
    } else {
        jb.consec_tstamp_err_cnt = 0;
    }
    DropOverfill(jb, marks);
    if (std::exchange(jb.check_bf_reduction, false)) Reduce(jb, marks);
    if (jb.packets.empty()) return OutOfPackets(jb);

    if (!jb.is_pre_buffering && jb.last_out_tx_stamp) {
        if (const Due due = BridgeGap(jb, marks, *jb.last_out_tx_stamp); due != Due::Head) return due;
    }
    jb.current = std::move(jb.packets.front());
    jb.packets.erase(jb.packets.begin());
    jb.is_pre_buffering = false;
    jb.has_never_passed_data = false;
    jb.last_out_tx_stamp = jb.current.tx_stamp;
    jb.nbr_expected_unprocessed_bytes =
        std::max<std::int64_t>(jb.limits.packet_media_size - jb.current.skipped_size, 0);
    return Due::Head;
}

Due CurrentOrNext(jitter_bf_& jb) {
    return jb.current.frame ? Due::Head : jitter_bf_read(jb);
}

FramePtr TakeCurrent(jitter_bf_& jb) {
    jb.nbr_expected_unprocessed_bytes = 0;
    return std::move(jb.current.frame);
}

/// Leaves the line to the next write: this is the playback thread.
void CountBadUnit(jitter_bf_& jb, int result, std::uint32_t offset, bool missed) {
    PlaybackFaults& faults = jb.unreported;
    if (missed) {
        ++faults.bad_for_missed;
        faults.last_missed_result = result;
        return;
    }
    ++(offset == 0 ? faults.bad_packets : faults.bad_sections);
    faults.last_result = result;
    faults.last_offset = offset;
}

/// Decodes the next unit that is due, passing over malformed packets. False when there is nothing to play now.
bool jitter_bf_read_and_process_next_block(jitter_bf_& jb) {
    for (Due due = CurrentOrNext(jb); due != Due::Nothing; due = CurrentOrNext(jb)) {
        if (due == Due::Missed) {
            ++jb.unreported.misses;
            const auto& next = jb.packets.front();
            const auto recovered = jb.decoder.RecoverMissed(UnreadPayload(next));
            // No redundancy gives 0, which is no fault; the packet itself stays to be played.
            if (recovered.result < 0) CountBadUnit(jb, recovered.result, next.frame->media_read_offset, true);
            jb.processed = recovered.pcm;
            jb.processed_signal_level = next.signal_level;
            return !jb.processed.empty();
        }

        const auto payload = UnreadPayload(jb.current);
        const auto unit = jb.decoder.Decode(payload);
        if (unit.result <= 0) CountBadUnit(jb, unit.result, jb.current.frame->media_read_offset, false);
        if (unit.pcm.empty() || unit.consumed == payload.size()) {
            TakeCurrent(jb);
        } else {
            jb.current.frame->media_read_offset += static_cast<std::uint32_t>(unit.consumed);
            jb.nbr_expected_unprocessed_bytes -=
                std::min(jb.nbr_expected_unprocessed_bytes, static_cast<std::int64_t>(unit.pcm.size_bytes()));
        }
        jb.processed = unit.pcm;
        jb.processed_signal_level = jb.current.signal_level;
        if (!jb.processed.empty()) return true;
    }
    return false;
}

}  // namespace

int ivpmedia_jitter_bf_read_samples(jitter_bf_& jb, std::span<std::int16_t> out, std::uint16_t gain) {
    const std::lock_guard lock{jb.mutex};
    SampleFill(jb);
    auto rest = out;
    while (!rest.empty() && (!jb.processed.empty() || jitter_bf_read_and_process_next_block(jb))) {
        const auto samples = jb.processed.first(std::min(jb.processed.size(), rest.size()));
        if (jb.copy_output) {
            std::ranges::copy(samples, rest.begin());
        } else {
            MixSamples(samples, rest, gain);
        }
        jb.processed = jb.processed.subspan(samples.size());
        rest = rest.subspan(samples.size());
    }
    if (jb.copy_output) std::ranges::fill(rest, 0);
    return static_cast<int>(out.size_bytes() - (jb.decoder.PassesThrough() ? 0 : rest.size_bytes()));
}

bool ivpmedia_jitter_bf_skip_next_block(jitter_bf_& jb) {
    const std::lock_guard lock{jb.mutex};
    jb.processed = {};
    const bool due = CurrentOrNext(jb) != Due::Nothing;
    TakeCurrent(jb);
    return due;
}

int ivpmedia_jitter_bf_get_current_signal_level(jitter_bf_& jb) {
    const std::lock_guard lock{jb.mutex};
    if (jb.current.frame) return jb.current.signal_level;
    discard_outdated_elements(jb);
    if (!jb.processed.empty()) return jb.processed_signal_level;
    if (!jb.packets.empty()) return jb.packets.front().signal_level;
    jb.drained.store(true, std::memory_order_relaxed);
    return -1;
}

FramePtr ivpmedia_jitter_bf_read_no_copy(jitter_bf_& jb) {
    const std::lock_guard lock{jb.mutex};
    SampleFill(jb);
    CurrentOrNext(jb);
    return TakeCurrent(jb);
}
