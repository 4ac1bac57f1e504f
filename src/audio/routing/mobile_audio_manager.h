/// The driver that the settings call "MobileIO": it joins up to two calls to the audio library's streams.
/// Both hear the microphone, and the loudspeaker plays their mixes weighted by how loud each is.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "audio/audio_manager.h"
#include "audio/driver_streams.h"

class AndroidAudioManager final : public IClientAudioManager {
public:
    ~AndroidAudioManager() override;

private:
    bool HasPortFor(const IClientAudioRoute& route) const override;
    void OnRouteForUnknownCall() const override;
    bool OpenStream(StreamDirection direction, const IClientAudioRoute& route, int sampleRate,
                    int framesPerBuffer) override;
    bool CloseStream(StreamDirection direction) override;

    // The audio library's callbacks.
    void CaptureStreamCallBack(std::span<const std::int16_t> samples);
    int PlaybackStreamCallBack(std::span<std::int16_t> out);
    int GetConfAudioLevel(std::int64_t conferenceId);

    // Audio thread only.
    std::array<std::int16_t, kMaxFramesPerBuffer> secondMix_{};
    /// By port, so that a run of failures is logged once.
    std::array<bool, 2> captureFailing_{};
    std::array<bool, 2> playbackFailing_{};
};
