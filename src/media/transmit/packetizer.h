#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "ivp/frame.h"
#include "media/audio_path.h"
#include "media/filters/noise_filter.h"

/// Cuts captured blocks of any length into units that the encoder takes, and joins the coded units of one frame
/// duration into the payload of one frame. Lengths are in samples at the internal rate.
///
/// One thread at a time. Only creation allocates.
class MediaPacketizer {
public:
    /// Where the results of `Feed` go, as they come about.
    class Output {
    public:
        /// Whether to leave out the unit that `encoder` has just made.
        virtual bool SuppressUnit(const AudioEncoder& encoder) = 0;
        /// So much audio will never be sent.
        virtual void OnSkipped(std::size_t samples) = 0;
        /// A frame with a whole payload, and a header still to be written.
        virtual void OnPayload(FramePtr frame) = 0;

    protected:
        ~Output() = default;
    };

    /// Null when the encoder or the resampler that the path needs cannot be made.
    static std::unique_ptr<MediaPacketizer> Create(const ap_path_& path);

    /// Picks the unit for blocks of this length, from the next frame on. `agreedFrameTime` is the codec frame of the
    /// call's set-up, or 0.
    void SetBlockSize(std::size_t blockSamples, int agreedFrameTime);

    /// May change `samples`. `filter` may be null. False when a payload was too long for a frame, and was dropped.
    bool Feed(std::span<std::int16_t> samples, NoiseFilter* filter, Output& output);

    /// Forgets the audio that has not left yet.
    void Clear();

private:
    explicit MediaPacketizer(const ap_path_& path);

    std::size_t AtExternalRate(std::size_t samples) const { return samples * externalRate_ / internalRate_; }
    bool IsUsableUnit(std::size_t samples) const;
    std::span<std::int16_t> NextChunk(std::span<std::int16_t>& samples);
    bool EncodeUnit(std::span<const std::int16_t> pcm, Output& output);

    const std::size_t internalRate_;
    const std::size_t externalRate_;
    const std::size_t frameSamples_;
    const bool usesAgreedFrameTime_;
    std::unique_ptr<Resampler> resampler_;
    std::unique_ptr<AudioEncoder> encoder_;

    std::size_t nextUnitSamples_ = 0;  ///< 0 when the encoder takes no unit that divides a frame.
    std::size_t unitSamples_ = 0;      ///< What the encoder takes at once.
    std::size_t chunkSamples_ = 0;     ///< What is resampled and filtered at once: one unit or one frame.

    std::vector<std::int16_t> gathered_;  ///< The start of a chunk.
    std::vector<std::int16_t> resampled_;
    FramePtr frame_;  ///< The units coded so far.
    std::size_t samplesInFrame_ = 0;
};
