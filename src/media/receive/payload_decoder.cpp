/*
 * Decodes, recovers or measures one unit at a time and brings its PCM to the internal rate. Decode
 * and RecoverMissed both end in Resample, which turns the decoder's report into PCM and bytes
 * consumed; DecodeFrame repeats Decode along a payload. The PCM lies in buffers that the object
 * owns, so a unit has to be used before the next is decoded.
 */
#include "media/receive/payload_decoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kMaxUnitSamples = kFrameCapacity / sizeof(std::int16_t);

/// Reading must advance, whatever a decoder reports.
std::size_t Consumed(const DecodeResult& result, std::size_t payloadSize) {
    return result.consumed == 0 ? payloadSize : std::min(result.consumed, payloadSize);
}

}  // namespace

// AtInternalRate reads the resampler, so that member has to be declared, and thus set, before the
// last buffer is sized.
PayloadDecoder::PayloadDecoder(std::unique_ptr<AudioDecoder> decoder, std::unique_ptr<Resampler> resampler)
    : decoder_{std::move(decoder)},
      resampler_{std::move(resampler)},
      decoded_(kMaxUnitSamples),
      resampled_(resampler_ ? AtInternalRate(kMaxUnitSamples) : 0) {}

PayloadDecoder::Unit PayloadDecoder::Decode(std::span<const std::uint8_t> payload) {
    if (decoder_) return Resample(decoder_->decode(payload, decoded_), payload.size());
    const std::size_t samples = std::min(payload.size() / sizeof(std::int16_t), decoded_.size());
    std::memcpy(decoded_.data(), payload.data(), samples * sizeof(std::int16_t));
    // The whole payload counts as consumed, so an odd last byte is dropped: 5 bytes give 2
    // samples.
    return Resample({static_cast<int>(samples), payload.size()}, payload.size());
}

PayloadDecoder::Unit PayloadDecoder::RecoverMissed(std::span<const std::uint8_t> next) {
    // Needs a decoder: callers ask CanRecoverMissed first, as they ask CanSkip before Skip.
    return Resample(decoder_->decode_missed(next, decoded_, true), next.size());
}

std::optional<PayloadDecoder::Skipped> PayloadDecoder::Skip(std::span<const std::uint8_t> payload) {
    const auto skipped = decoder_->skip(payload);
    if (skipped.samples <= 0) return std::nullopt;
    return Skipped{AtInternalRate(static_cast<std::size_t>(skipped.samples)) * sizeof(std::int16_t),
                   Consumed(skipped, payload.size())};
}

FramePtr PayloadDecoder::DecodeFrame(const ivp_frame_& frame) {
    auto out = new_ivp_frame();
    std::copy_n(frame.data.begin(), kMediaHeaderSize, out->data.begin());
    std::size_t samples = 0;
    for (auto payload = frame.Payload(); !payload.empty();) {
        const Unit unit = Decode(payload);
        // A bad unit ends the loop, but the PCM before it is kept.
        if (unit.pcm.empty()) break;
        const auto room = out->SampleSpace().subspan(samples);
        if (unit.pcm.size() > room.size()) return nullptr;
        std::ranges::copy(unit.pcm, room.begin());
        samples += unit.pcm.size();
        payload = payload.subspan(unit.consumed);
    }
    if (samples == 0) return nullptr;
    out->SetMediaSize(samples * sizeof(std::int16_t));
    return out;
}

std::size_t PayloadDecoder::AtInternalRate(std::size_t samples) const {
    // Multiplies first to lose less in rounding: 101 samples with factors 3 and 2 give 151, not
    // 150.
    return resampler_ ? samples * resampler_->outputFactor / resampler_->inputFactor : samples;
}

PayloadDecoder::Unit PayloadDecoder::Resample(DecodeResult decoded, std::size_t payloadSize) {
    if (decoded.samples <= 0) return {.result = decoded.samples};
    auto pcm = std::span{decoded_}.first(std::min(static_cast<std::size_t>(decoded.samples), decoded_.size()));
    if (resampler_) {
        const int count = ivpcodecs_resampler_process(*resampler_, pcm, resampled_);
        // A negative count becomes empty PCM, while the unit's result stays the decoder's positive
        // one.
        pcm = std::span{resampled_}.first(static_cast<std::size_t>(std::max(count, 0)));
    }
    return {decoded.samples, pcm, Consumed(decoded, payloadSize)};
}
