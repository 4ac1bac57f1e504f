#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>

#include "media/filters/silence_detector.h"
#include "media/media_config.h"
#include "media/media_sink.h"

/// Decides which captured audio is silence that need not be sent, and tells the call when talk begins and ends.
/// One thread at a time.
class VoiceGate {
public:
    struct Verdict {
        std::uint32_t energy = 0;
        bool suppress = false;
    };

    /// The settings take effect in `ApplyRequest`. Returns whether they will change anything.
    bool Request(const SilenceConfig& config);

    bool HasRequest() const { return changed_; }

    /// The detector counts blocks, so it must know how many there are: `blocks` in `period`.
    void ApplyRequest(std::uint64_t blocks, std::chrono::milliseconds period);

    /// Judges a captured block by its energy. `sink` may be null.
    Verdict JudgeBlock(std::span<const std::int16_t> samples, MediaSink* sink);

    /// Whether to suppress the unit that `encoder` has just made.
    bool JudgeUnit(const AudioEncoder& encoder, MediaSink* sink);

private:
    void Notify(bool voice, MediaSink* sink);

    SilenceConfig requested_;
    SilenceConfig applied_;
    bool changed_ = false;
    bool silenceNotified_ = false;
    std::optional<ivpmedia_silence_dect_> detector_;
    std::int32_t dcState_ = 0;
};

/// As the log shows silence settings.
std::ostream& operator<<(std::ostream& out, const SilenceConfig& config);
