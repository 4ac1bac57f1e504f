/*
 * Takes datagrams in on one side and gives out audio on the other, with the tracks in between.
 * Receive passes a frame through recovery, if there is one, then has its header checked and hands
 * it to the tracks; until SetPath has given a path, frames are discarded. Read and ReadNoCopy draw
 * from the tracks without taking the mutex, which guards the path, the recovery and the packet
 * count. AddStatistics and WriteState report what both stages have counted.
 */
#include "media/receive/receive_path.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "ivp/media_frame.h"

namespace {

// Pairs each printed name with its member, in the order of the dump; a new counter is printed by
// WriteState only once it is listed here.
constexpr std::pair<const char*, std::uint64_t JitterStatistics::*> kDumpedCounters[] = {
    {"packets_written", &JitterStatistics::packets_written},
    {"packets_read", &JitterStatistics::packets_read},
    {"packets_dropped", &JitterStatistics::packets_dropped},
    {"packets_disordered", &JitterStatistics::packets_disordered},
    {"drops_on_too_late", &JitterStatistics::drops_on_too_late},
    {"drops_on_exceed", &JitterStatistics::drops_on_exceed},
    {"drops_on_reduction", &JitterStatistics::drops_on_reduction},
    {"out_of_packets", &JitterStatistics::out_of_packets},
    {"ret_silence_prebuf", &JitterStatistics::ret_silence_prebuf},
    {"ret_silence_gap", &JitterStatistics::ret_silence_gap},
    {"jitter_accum", &JitterStatistics::jitter_accum},
    {"jitter_val_cnt", &JitterStatistics::jitter_val_cnt},
    {"jitter_max", &JitterStatistics::jitter_max},
};

// Covers statistics asked for before anything was measured, or without a path, when bytesPerMs is
// 0.
std::uint64_t QuotientOrZero(std::uint64_t dividend, std::uint64_t divisor) {
    return divisor == 0 ? 0 : dividend / divisor;
}

}  // namespace

void ReceivePath::SetPath(const std::optional<ap_path_>& path) {
    const std::lock_guard lock{mutex_};
    path_ = path;
    rawFrames_ = path && path->rawFrames;
    paused_ = false;
}

void ReceivePath::SetRecovery(std::unique_ptr<RecoveryProcessor> recovery) {
    const std::lock_guard lock{mutex_};
    recovery_ = std::move(recovery);
}

std::optional<ivpcodecs_dsphelper_config_> ReceivePath::EnableDspHelper(std::uint32_t stream) {
    const std::lock_guard lock{mutex_};
    if (!path_) return std::nullopt;
    return path_->EnableDspHelper(stream);
}

// Holds the lock to the end, so that neither the path nor the recovery can be replaced while a
// frame is on its way to the tracks.
void ReceivePath::Receive(FramePtr frame) {
    const std::lock_guard lock{mutex_};
    if (!frame || !path_ || paused_) return;
    // Counted before the length checks, so datagrams that are then discarded for their size are
    // included.
    ++packetsReceived_;
    if (!recovery_) {
        ivpmedia_process_incoming_audio_frame(std::move(frame), *path_);
        return;
    }
    constexpr std::uint32_t kShortestRecoverable = 8;
    if (frame->datagram_length < kShortestRecoverable) return;
    ivpmedia_rcvr_process_new_packet(*recovery_, std::move(frame));
    // One packet in may release none or several, so this runs until the recovery has no more to
    // give.
    while (auto available = ivpmedia_rcvr_retrieve_next_packet(*recovery_)) {
        ivpmedia_process_incoming_audio_frame(std::move(available), *path_);
    }
}

// Called with the mutex held, since `path` refers to the guarded member.
void ReceivePath::ivpmedia_process_incoming_audio_frame(FramePtr frame, const ap_path_& path) {
    const auto header = MediaHeader::Read(frame->Datagram());
    // Refuses a frame without a byte after the header, and one whose header claims more than has
    // arrived. A longer datagram passes, and `length` then leaves its surplus out.
    if (!header || frame->datagram_length <= kMediaHeaderSize || frame->datagram_length < header->frameLength) return;
    frame->header_length = kMediaHeaderSize;
    frame->length = header->frameLength;
    tracks_.Deliver(std::move(frame), *header, path, p2p_);
}

int ReceivePath::Read(std::span<std::int16_t> out) {
    if (rawFrames_) return -1;
    // The mix is added to what `out` holds, so it has to start from silence.
    std::ranges::fill(out, 0);
    // When there is no first track to read, the silence counts as a full block.
    const int result = p2p_ ? tracks_.ReadFirstTrack(out).value_or(out.size_bytes()) : tracks_.Mix(out);
    ivpmedia_audio_gain_output(gain_, out);
    return result;
}

int ReceivePath::ReadNoCopy(FramePtr& block, std::size_t wantedBytes) {
    // Read once, so that the whole call keeps to one mode even if SetPath changes it meanwhile.
    const bool raw = rawFrames_;
    block = raw || wantedBytes > 0 ? tracks_.TakeFrame() : nullptr;
    if (!block) return 0;
    // A raw frame reports its unread payload; otherwise the caller gets back the size it asked
    // for.
    return static_cast<int>(raw ? block->PayloadSize() - block->media_read_offset : wantedBytes);
}

void ReceivePath::AddStatistics(statistics_& statistics, bool reset) {
    std::unique_lock lock{mutex_};
    statistics.packetsIncoming = reset ? std::exchange(packetsReceived_, 0) : packetsReceived_;
    const auto recovery = recovery_ ? ivpmedia_rcvr_retrieve_stats(*recovery_, reset) : RecoveryStatistics{};
    const std::uint64_t bytesPerMs = path_ ? path_->bytesPerMs : 0;
    // The rest needs only the copies made above, so packets can be received again while the tracks
    // are queried.
    lock.unlock();
    statistics.packetsDisorderedRecovery = recovery.packetsDisorderedRecovery;
    statistics.packetsTooLate = recovery.packetsTooLate;
    statistics.packetsMissing = recovery.packetsMissing;
    statistics.packetsRecovered = recovery.packetsRecovered;

    for (const auto& track : tracks_.Statistics(reset)) {
        if (!track.jitter) continue;
        const JitterStatistics& jitter = *track.jitter;
        statistics.packetsDropped += jitter.packets_dropped;
        statistics.packetsDroppedExceeded += jitter.drops_on_exceed;
        statistics.packetsDroppedTooLate += jitter.drops_on_too_late;
        statistics.packetsDroppedReduction += jitter.drops_on_reduction;
        statistics.packetsDisorderedJitter += jitter.packets_disordered;
        statistics.maxJitter = std::max(statistics.maxJitter, jitter.jitter_max);
        // Scaled before the division to keep three decimal places: a sum of 7 over 2 values gives
        // 3500.
        statistics.avgJitter = QuotientOrZero(jitter.jitter_accum * 1000, jitter.jitter_val_cnt);
        // Turns bytes into milliseconds: a sum of 9600 bytes over 10 readings, at 32 bytes per
        // millisecond, gives 30.
        statistics.timeAvgBufferContent = QuotientOrZero(jitter.buffer_accum, jitter.buffer_val_cnt * bytesPerMs);
        statistics.timeMaxBufferContent = QuotientOrZero(jitter.buffer_max, bytesPerMs);
    }
}

void ReceivePath::WriteState(std::ostream& out) const {
    // Asks without a reset, so a dump does not disturb the counters that AddStatistics reports.
    const auto tracks = tracks_.Statistics(false);
    out << "\nRX Tracks:\n";
    if (tracks.empty()) out << "  None\n";
    for (const auto& track : tracks) {
        // Only the key is in hexadecimal; the stream would otherwise keep that base for the
        // counters.
        out << "  " << std::hex << track.key << std::dec << ":";
        if (track.jitter) {
            for (const auto& [name, counter] : kDumpedCounters)
                out << "\n    " << name << ": " << *track.jitter.*counter;
        } else {
            out << " no jitter buffer";
        }
        out << "\n\n";
    }
}
