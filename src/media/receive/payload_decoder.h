#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ivp/frame.h"
#include "media/codecs/codec.h"
#include "media/codecs/resampler.h"

/// Turns one sender's payloads into PCM at the internal rate, a unit at a time.
/// One thread at a time. Only construction allocates.
class PayloadDecoder {
public:
    /// What became of the first unit of a payload.
    struct Unit {
        int result = 0;                     ///< The decoder's: samples, or a negative code.
        std::span<const std::int16_t> pcm;  ///< Empty on failure. Valid until the next call.
        std::size_t consumed = 0;           ///< Payload bytes; at least 1 when there is PCM.
    };

    struct Skipped {
        std::size_t pcmBytes = 0;  ///< At the internal rate.
        std::size_t consumed = 0;
    };

    /// Without a decoder the payload is PCM; without a resampler it has the internal rate.
    explicit PayloadDecoder(std::unique_ptr<AudioDecoder> decoder = nullptr,
                            std::unique_ptr<Resampler> resampler = nullptr);

    bool HasDecoder() const { return decoder_ != nullptr; }
    bool HasResampler() const { return resampler_ != nullptr; }
    bool PassesThrough() const { return !decoder_ && !resampler_; }
    bool CanSkip() const { return decoder_ && decoder_->has_skip(); }
    bool CanRecoverMissed() const { return decoder_ && decoder_->has_decode_missed(); }

    /// `payload` is not empty.
    Unit Decode(std::span<const std::uint8_t> payload);

    /// The unit lost before `next`, from the redundant copy that `next` may carry.
    Unit RecoverMissed(std::span<const std::uint8_t> next);

    /// Measures the first unit without decoding it. Nothing when it is malformed.
    std::optional<Skipped> Skip(std::span<const std::uint8_t> payload);

    /// Logs what the decoder has refused since the last report. For a thread that may do I/O, at any time.
    void ReportRefusals() {
        if (decoder_) decoder_->ReportRefusals();
    }

    /// A new frame with the header of `frame` and all of its units as PCM.
    /// Null when the first is malformed, or they do not fit.
    FramePtr DecodeFrame(const ivp_frame_& frame);

private:
    std::size_t AtInternalRate(std::size_t samples) const;
    Unit Resample(DecodeResult decoded, std::size_t payloadSize);

    std::unique_ptr<AudioDecoder> decoder_;
    std::unique_ptr<Resampler> resampler_;
    std::vector<std::int16_t> decoded_;
    std::vector<std::int16_t> resampled_;
};
