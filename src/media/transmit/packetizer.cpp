/*
 * Audio passes through `Feed` in chunks: gathered if a block holds too little, resampled,
 * filtered, then encoded unit by unit into one frame that leaves through `Output`. `SetBlockSize`
 * must have found a unit first, or `Feed` drops what it gets. A new unit waits for a frame
 * boundary, so the units within one frame are equally long.
 */
#include "media/transmit/packetizer.h"

#include <algorithm>
#include <utility>

#include "foundation/log.h"
#include "ivp/media_frame.h"
#include "media/codecs/pcm_codec.h"

namespace {

/// The longest unit that every codec can code, at every rate.
constexpr std::size_t kLongestUnitMs = 20;

}  // namespace

MediaPacketizer::MediaPacketizer(const ap_path_& path)
    : internalRate_{path.internalRate},
      externalRate_{path.externalRate},
      frameSamples_{path.intPcmFrameSize / sizeof(std::int16_t)},
      // Only Opus has a choice of frames that matters: its quality, FEC and DTX depend on their length.
      usesAgreedFrameTime_{path.codecFamily == kCodecFamilyOpus} {
    // A chunk is at most one frame, so gathering never outgrows this.
    gathered_.reserve(frameSamples_);
}

std::unique_ptr<MediaPacketizer> MediaPacketizer::Create(const ap_path_& path) {
    std::unique_ptr<MediaPacketizer> packetizer{new MediaPacketizer{path}};
    if (!path.CreateResampler(MediaDirection::Outgoing, packetizer->resampler_)) return nullptr;
    if (packetizer->resampler_) packetizer->resampled_.resize(packetizer->AtExternalRate(packetizer->frameSamples_));
    packetizer->encoder_ = path.codec ? path.codec->enc_create(path.CodecConfig()) : ivpcodecs_pcm_enc_create();
    if (!packetizer->encoder_) {
        FC_LOG(2, "Collections", "ap: FAILED to CREATE encoder, no audio will be sent");
        return nullptr;
    }
    return packetizer;
}

// The unit must also be a whole number of samples after resampling. From 48000 to 8000 Hz, 40
// samples would become 6.67 and are refused, while 480 become 80.
bool MediaPacketizer::IsUsableUnit(std::size_t samples) const {
    return samples > 0 && frameSamples_ % samples == 0 && samples * externalRate_ % internalRate_ == 0 &&
           encoder_->accepts(AtExternalRate(samples));
}

// Tries the agreed frame, then the block length if it is at least 1 ms, then the longest usable
// unit up to 20 ms. The agreed time counts samples at the external rate: 960 at 48000 Hz are 320
// at 16000 Hz. In the last case, a 480-sample frame at 16000 Hz rejects 320, which does not divide
// it, and may settle on 240.
void MediaPacketizer::SetBlockSize(std::size_t blockSamples, int agreedFrameTime) {
    const std::size_t samplesPerMs = internalRate_ / 1000;
    const auto agreed = static_cast<std::size_t>(std::max(agreedFrameTime, 0)) * internalRate_ / externalRate_;
    if (usesAgreedFrameTime_ && IsUsableUnit(agreed)) {
        nextUnitSamples_ = agreed;
    } else if (blockSamples >= samplesPerMs && IsUsableUnit(blockSamples)) {
        nextUnitSamples_ = blockSamples;
    } else {
        nextUnitSamples_ = kLongestUnitMs * samplesPerMs;
        while (nextUnitSamples_ > 0 && !IsUsableUnit(nextUnitSamples_)) --nextUnitSamples_;
    }
}

bool MediaPacketizer::Feed(std::span<std::int16_t> samples, NoiseFilter* filter, Output& output) {
    bool fits = true;
    while (!samples.empty()) {
        // Changing the chunk size while audio is gathered could make the subtraction in
        // `NextChunk` wrap around.
        if (gathered_.empty() && samplesInFrame_ == 0) {
            unitSamples_ = nextUnitSamples_;
            chunkSamples_ = filter ? frameSamples_ : unitSamples_;
        }
        if (unitSamples_ == 0) break;

        auto chunk = NextChunk(samples);
        if (chunk.empty()) break;
        if (resampler_) {
            const int count = ivpcodecs_resampler_process(*resampler_, chunk, resampled_);
            chunk = std::span{resampled_}.first(static_cast<std::size_t>(std::max(count, 0)));
        }
        if (filter) ivpmedia_dsp_filter_process(*filter, chunk);
        for (const auto unit = AtExternalRate(unitSamples_); chunk.size() >= unit; chunk = chunk.subspan(unit)) {
            // `&=` still encodes the remaining units after one has failed, where `&&` would skip
            // them.
            fits &= EncodeUnit(chunk.first(unit), output);
        }
        // Only now, because `chunk` may be a view of this buffer.
        gathered_.clear();
    }
    return fits;
}

void MediaPacketizer::Clear() {
    gathered_.clear();
    frame_.reset();
    samplesInFrame_ = 0;
}

/// Takes what the next chunk needs from the front of `samples`. Empty while the chunk is incomplete.
std::span<std::int16_t> MediaPacketizer::NextChunk(std::span<std::int16_t>& samples) {
    const auto taken = samples.first(std::min(samples.size(), chunkSamples_ - gathered_.size()));
    samples = samples.subspan(taken.size());
    // A whole chunk at once means that nothing was gathered, so the caller's samples are used in
    // place, without a copy.
    if (taken.size() == chunkSamples_) return taken;
    gathered_.insert(gathered_.end(), taken.begin(), taken.end());
    return gathered_.size() == chunkSamples_ ? std::span{gathered_} : std::span<std::int16_t>{};
}

bool MediaPacketizer::EncodeUnit(std::span<const std::int16_t> pcm, Output& output) {
    if (!frame_) frame_ = new_ivp_frame();
    const std::size_t used = frame_->PayloadSize();
    const auto room = frame_->MediaSpace().subspan(used);
    const int written = encoder_->encode(pcm, room);
    // The size is not raised for a suppressed unit, so the next one overwrites its bytes.
    if (written >= 0 && output.SuppressUnit(*encoder_)) {
        output.OnSkipped(unitSamples_);
        return true;
    }

    samplesInFrame_ += unitSamples_;
    if (written >= 0) frame_->SetMediaSize(used + static_cast<std::size_t>(written));
    const bool tooLong = frame_->length > MediaHeader::kMaxFrameLength;
    if (written < 0 || tooLong) {
        frame_.reset();
        // The units already in the frame are lost with it, so their samples are reported too.
        output.OnSkipped(std::exchange(samplesInFrame_, 0));
    } else if (samplesInFrame_ >= frameSamples_) {
        samplesInFrame_ = 0;
        output.OnPayload(std::move(frame_));
    }
    return !tooLong;
}
