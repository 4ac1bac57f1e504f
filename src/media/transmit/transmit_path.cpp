/*
 * `Process` takes a captured block through gain, the voice gate and the packetizer, which calls
 * back into `OnSkipped` and `OnPayload`; `Send` then numbers the frame and hands it to the sink.
 * Raw frames go almost straight to `Send`. Skipped audio moves the frame counter but not the
 * sequence, so a receiver can tell silence from loss. The sink is called with the mutex held, so
 * it must not call back into a method that locks it.
 */
#include "media/transmit/transmit_path.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "foundation/log.h"
#include "media/media_processor.h"

namespace {

constexpr const char* kBlockwise = "ivpmedia_process_outgoing_audiodata_blockwise() ";

}  // namespace

void TransmitPath::SetSink(MediaSink* sink) {
    const std::lock_guard lock{mutex_};
    sink_ = sink;
    blockSamples_ = 0;  // The next block picks the encoder's unit anew.
}

int TransmitPath::AskSink(int (MediaSink::*question)() const) const {
    const std::lock_guard lock{mutex_};
    return sink_ ? (sink_->*question)() : 0;
}

void TransmitPath::SetTransmission(const TransmissionConfig& config) {
    const std::lock_guard lock{mutex_};
    transmission_ = config;
    configured_ = true;
}

void TransmitPath::SetPath(const std::optional<ap_path_>& path) {
    // Declared before the lock, so that the old packetizer, swapped into this variable, is
    // destroyed after the mutex is released. It stays null for raw frames, or when creation fails.
    auto packetizer = path && !path->rawFrames ? MediaPacketizer::Create(*path) : nullptr;
    const std::lock_guard lock{mutex_};
    path_ = path;
    packetizer_.swap(packetizer);
    frameSamples_ = path ? path->intPcmFrameSize / sizeof(std::int16_t) : 0;
    blockSamples_ = 0;
    // A new path also ends a pause.
    paused_ = false;
}

void TransmitPath::SetGenerator(std::unique_ptr<RedundancyGenerator> generator) {
    const std::lock_guard lock{mutex_};
    // The old generator leaves in the parameter, which outlives the lock.
    generator_.swap(generator);
}

void TransmitPath::SetNoiseFilter(std::unique_ptr<NoiseFilter> filter) {
    const std::lock_guard lock{mutex_};
    noiseFilter_.swap(filter);
}

bool TransmitPath::RequestSilenceSettings(const SilenceConfig& config) {
    const std::lock_guard lock{mutex_};
    return gate_.Request(config);
}

std::optional<ivpcodecs_dsphelper_config_> TransmitPath::EnableDspHelper(std::uint32_t stream) {
    const std::lock_guard lock{mutex_};
    return path_ ? std::optional{path_->EnableDspHelper(stream)} : std::nullopt;
}

int TransmitPath::Process(FramePtr block) {
    if (!block) return kMediaNoFrame;
    const std::lock_guard lock{mutex_};
    if (!configured_) return kMediaNotConfigured;
    if (!path_) return kMediaNoOutgoingPath;
    if (path_->rawFrames) return ProcessRawFrame(std::move(block));

    const auto samples = block->Samples();
    if (samples.empty() || !packetizer_) return 0;
    // Comes before the gate's request, which needs the new block length. After a reset to 0, any
    // block that is not empty gets here.
    if (samples.size() != blockSamples_) OnBlockSizeChanged(samples.size());
    if (gate_.HasRequest()) {
        // Scaling both numbers by the block length avoids fractions: for 20 ms frames of 960
        // samples and blocks of 480, this says 960 blocks in 9600 ms, one every 10 ms.
        gate_.ApplyRequest(frameSamples_, path_->frameDuration * static_cast<std::int64_t>(blockSamples_));
    }

    // Gain comes first, so silence and the declared energy are judged on the amplified audio.
    ivpmedia_audio_gain_input(gain_, samples);
    const auto verdict = gate_.JudgeBlock(samples, sink_);
    energies_.Record(verdict.energy);

    // Read once, because `SetPaused` takes no lock and the two tests below must agree.
    const bool paused = paused_;
    // A pause discards the partly built frame; a suppressed block leaves it to be completed by
    // later audio.
    if (paused) packetizer_->Clear();
    if (paused || verdict.suppress) {
        OnSkipped(samples.size());
        return 0;
    }

    const auto sequenceBefore = sequence_;
    if (!packetizer_->Feed(samples, noiseFilter_.get(), *this)) return kMediaPayloadTooLong;
    // `Feed` may have sent several frames or none; each went through `Send`, which raises the
    // sequence.
    return sequence_ != sequenceBefore ? 1 : 0;
}

int TransmitPath::ProcessRawFrame(FramePtr frame) {
    if (frame->PayloadSize() == 0 || paused_) return 0;
    if (frame->length > MediaHeader::kMaxFrameLength) return kMediaPayloadTooLong;
    frame->datagram_length = frame->length;
    frame->data[0] = 0;  // The caller fills only the sender's fields; this byte might pass for a full frame's.
    // Read back so that the caller's frame counter and energy survive when `Send` writes the
    // header again.
    const auto header = MediaHeader::Read(frame->Datagram());
    if (!header) return 0;
    Send(std::move(frame), *header);
    return 1;
}

// `blockSamples` must not be 0, since it divides below. Blocks that do not fit the frame evenly
// are logged and still processed.
void TransmitPath::OnBlockSizeChanged(std::size_t blockSamples) {
    const std::size_t blockBytes = blockSamples * sizeof(std::int16_t);
    const std::size_t frameBytes = frameSamples_ * sizeof(std::int16_t);
    FC_LOG(16, "Collections", kBlockwise << "input_media_block_size=" << blockBytes);
    if (frameBytes < blockBytes) {
        FC_LOG(8, "Collections",
               kBlockwise << "internal_pcm_frame_size(" << frameBytes << ") smaller than input_media_block_size("
                          << blockBytes << ") Clipping");
    } else if (frameBytes % blockBytes != 0) {
        FC_LOG(8, "Collections",
               kBlockwise << "internal_pcm_frame_size=" << frameBytes
                          << " NOT multiple of input_media_block_size=" << blockBytes);
    }

    blockSamples_ = blockSamples;
    packetizer_->SetBlockSize(blockSamples, sink_ ? sink_->FrameTime() : 0);
    // Blocks of 480 in a frame of 960 give 2, hence six energy values. A block longer than the
    // frame would give 0, which is raised to 1.
    const std::size_t blocksPerFrame = std::max<std::size_t>(frameBytes / blockBytes, 1);
    FC_LOG(8, "Collections", kBlockwise << "nbr_blocks_per_frame=" << blocksPerFrame);
    energies_.Reset(blocksPerFrame);
    FC_LOG(4, "Collections", "ap: reset_ivp_header_calc, nbr_sliding_window_values=" << energies_.Size());
}

bool TransmitPath::SuppressUnit(const AudioEncoder& encoder) {
    return gate_.JudgeUnit(encoder, sink_);
}

// Whole frames go to the counter and the rest is kept: at 960 samples a frame, 1200 skipped
// samples add 1 and leave 240.
void TransmitPath::OnSkipped(std::size_t samples) {
    skippedSamples_ += samples;
    frameCounter_ += skippedSamples_ / frameSamples_;
    skippedSamples_ %= frameSamples_;
}

void TransmitPath::OnPayload(FramePtr frame) {
    const std::uint16_t leastEnergy = transmission_.setPacketEnergyAlwaysNonZero ? 1 : 0;
    // The header takes the low 16 bits, so the value on the wire wraps after 65535.
    Send(std::move(frame), {.frameCounter = static_cast<std::uint16_t>(frameCounter_++),
                            .networkQuality = transmission_.networkQuality,
                            .userType = transmission_.userType,
                            .userId = transmission_.userId,
                            .energy = std::max(energies_.WeightedMean(), leastEnergy)});
}

void TransmitPath::Send(FramePtr frame, MediaHeader header) {
    // A skipped remainder shorter than a frame is forgotten once a frame goes out.
    skippedSamples_ = 0;
    header.callNumber = transmission_.localCallNumber;
    header.sequence = static_cast<std::uint8_t>(sequence_++);
    header.redundancyCount = 0;
    // The length must be written before the generator runs, because its parser finds the media
    // section by it.
    header.frameLength = frame->length;
    header.Write(frame->data);
    // With a generator, the frame leaves with the generator's own sequence, written over the one
    // above.
    if (generator_) ivpmedia_rcvr_build_redundancy_packet(*generator_, *frame);
    // Without a sink the frame is dropped, though counters and history have moved on.
    if (!sink_) return;
    sink_->TransmitMedia(std::move(frame));
    packetsSent_.fetch_add(1, std::memory_order_relaxed);
}

void TransmitPath::WriteState(std::ostream& out) const {
    // Values are copied under the lock and printed after it, so a slow stream does not hold up
    // capture.
    std::unique_lock lock{mutex_};
    const AudioCodec* const codec = path_ && packetizer_ ? path_->codec : nullptr;
    const auto frameCounter = frameCounter_;
    const auto blockCount = blockSamples_ == 0 ? 0 : skippedSamples_ / blockSamples_;
    lock.unlock();

    out << "\n\nTX Track:";
    if (!codec) {
        out << " Codec NULL\n";
        return;
    }
    out << "\n  codec: " << std::hex << codec->id << std::dec << "\n  seq: " << frameCounter << "\n"
        << "\n  block_count: " << blockCount << "\n";
}
