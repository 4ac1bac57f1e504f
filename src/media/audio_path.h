#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "media/codecs/codec_table.h"
#include "media/codecs/resampler.h"
#include "media/media_config.h"

/// Buffers are sized by the frame duration, which a peer proposes.
inline constexpr std::chrono::milliseconds kMaxFrameDuration{1000};

/// One configured direction of a media processor: its settings, checked, and what follows from them. A plain value.
struct ap_path_ : AudioPathConfig {
    std::uint32_t bytesPerMs = 0;       ///< Of PCM at the internal rate; never 0.
    std::size_t intPcmFrameSize = 0;    ///< Bytes in one frame duration of it; at least one sample.
    const AudioCodec* codec = nullptr;  ///< Null passes PCM through.
    ivpcodecs_dsphelper_config_ dspHelper{};

    /// Nothing, with a log line, for settings that no audio can flow through. Some of them are a peer's word.
    static std::optional<ap_path_> Create(const AudioPathConfig& config, std::uint32_t divisor);

    const ivpcodecs_codec_config_* CodecConfig() const { return codecConfig ? &*codecConfig : nullptr; }

    /// Makes `resampler` convert between the two rates, or null when they are equal. False when that fails.
    bool CreateResampler(MediaDirection direction, std::unique_ptr<Resampler>& resampler) const;

    ivpcodecs_dsphelper_config_ EnableDspHelper(std::uint32_t stream) {
        return dspHelper = {.enabled = true, .stream = stream, .frameDuration = frameDuration};
    }
};
