#include "audio/library/sample_path.h"

#include <algorithm>
#include <utility>

#include "audio/debug_print.h"
#include "audio/magnitude.h"

void SamplePath::SetCapturePump(CapturePump pump, std::size_t frameSamples) {
    capturePump_ = std::move(pump);
    frameSamples_ = std::min(frameSamples, frame_.size());
    gathered_ = 0;
}

void SamplePath::FillPlaybackBlock(std::span<std::int16_t> block) {
    if (!playback.running || !playbackPump_) return;
    const int given = playbackPump_(block);

    const bool irregular = given != std::ssize(block);
    if (!std::exchange(playbackIrregular_, irregular) && irregular) {
        if (given <= 0) {
            naLog("audiolib_play_cb underflow\n");
        } else {
            naLog("Play Audio/Network frame size %zu/%d\n", block.size(), given);
        }
    }

    const auto audio = block.first(std::clamp<std::ptrdiff_t>(given, 0, std::ssize(block)));
    const bool muted = playback.muted;
    playback.energy = muted ? 0 : MeanMagnitude(audio);
    Attenuate(audio, muted, audio.data());
    std::fill(block.begin() + std::ssize(audio), block.end(), 0);
}

void SamplePath::TakeCapturedBlock(std::span<const std::int16_t> block) {
    if (!capture.running || !capturePump_ || frameSamples_ == 0) return;
    const bool muted = capture.muted || (hooks.isOutgoingAudioMuted && hooks.isOutgoingAudioMuted());
    capture.energy = muted ? 0 : MeanMagnitude(block);

    while (!block.empty()) {
        const auto piece = block.first(std::min(block.size(), frameSamples_ - gathered_));
        Attenuate(piece, muted, frame_.data() + gathered_);
        block = block.subspan(piece.size());
        gathered_ = (gathered_ + piece.size()) % frameSamples_;
        if (gathered_ == 0) capturePump_(std::span{frame_}.first(frameSamples_));
    }
}

void SamplePath::OnDeviceError() {
    naLog("PJ_MEDIA Event received: PJMEDIA_EVENT_AUD_DEV_ERROR");
    if (hooks.onDeviceError) hooks.onDeviceError();
}

void SamplePath::Attenuate(std::span<const std::int16_t> in, bool muted, std::int16_t* out) const {
    const int by = divisor;
    if (muted || by == kSilencingDivisor) {
        std::fill_n(out, in.size(), 0);
    } else if (by != 1) {
        std::transform(in.begin(), in.end(), out, [by](std::int16_t sample) { return sample / by; });
    } else if (in.data() != out) {
        std::copy(in.begin(), in.end(), out);
    }
}
