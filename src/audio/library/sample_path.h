/// The way of the samples between the sound port and the driver's pumps: mute, divisor, energy and capture frames.
///
/// The atomics are for any thread. Everything else may be changed only while no port is connected.
#pragma once

#include <array>
#include <atomic>

#include "audio/audio_library.h"
#include "audio/device/sound_port.h"
#include "audio/driver_streams.h"

class SamplePath final : public SoundPortClient {
public:
    struct Direction {
        std::atomic<bool> running = false;
        std::atomic<bool> muted = false;
        std::atomic<std::uint32_t> energy = 0;
    };

    /// Starts on a fresh frame.
    void SetCapturePump(CapturePump pump, std::size_t frameSamples);
    void SetPlaybackPump(PlaybackPump pump) { playbackPump_ = std::move(pump); }
    bool HasCapturePump() const { return capturePump_ != nullptr; }
    bool HasPlaybackPump() const { return playbackPump_ != nullptr; }

    void FillPlaybackBlock(std::span<std::int16_t> block) override;
    void TakeCapturedBlock(std::span<const std::int16_t> block) override;
    void OnDeviceError() override;

    Direction capture;
    Direction playback;
    std::atomic<int> divisor = kSilencingDivisor;
    AudioLibraryHooks hooks;  ///< Changed only while there is no port at all.

private:
    /// Writes `in`, divided or muted, to `out`.
    void Attenuate(std::span<const std::int16_t> in, bool muted, std::int16_t* out) const;

    PlaybackPump playbackPump_;
    bool playbackIrregular_ = false;  ///< So that a run of bad blocks is logged once.

    CapturePump capturePump_;
    std::array<std::int16_t, kMaxFramesPerBuffer> frame_{};
    std::size_t frameSamples_ = 0;
    std::size_t gathered_ = 0;
};
