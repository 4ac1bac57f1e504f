/// An open stream of the sound system, cut into frames of one length whatever the device delivers, and with the echo
/// cancelled if wanted. One controlling thread at a time.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "audio/device/echo_canceller.h"
#include "audio/device/sound_system.h"

/// What a port is connected to.
class SoundPortClient {
public:
    virtual ~SoundPortClient() = default;

    /// Audio thread. The block arrives silent.
    virtual void FillPlaybackBlock(std::span<std::int16_t> block) = 0;
    /// Audio thread.
    virtual void TakeCapturedBlock(std::span<const std::int16_t> block) = 0;
    /// Any thread, at most once for each port.
    virtual void OnDeviceError() = 0;
};

class SoundPort final : private SoundStreamListener {
public:
    /// With `cancelEcho` a frame is 10 ms, handed on in blocks of 160 samples where it divides into them; otherwise
    /// frame and block are `frameSamples`. A port that cannot be opened reports the error and has `Failed`.
    SoundPort(SoundSystem& system, const SoundStreamParams& params, std::size_t frameSamples, bool cancelEcho,
              SoundPortClient& client);
    ~SoundPort() override;

    void Connect();
    /// Returns once no block is being handed to the client any more.
    void Disconnect();

    bool IsConnected() const { return connected_; }
    bool Failed() const { return failed_; }

private:
    void OnAudio(std::span<const std::int16_t> captured, std::span<std::int16_t> toPlay) override;
    void OnError() override;

    /// The block that starts at `position_`, asked for only when the device comes to it, so that no sound waits in the
    /// port. The canceller is shown each frame once it is whole, before its last block is played.
    void FetchPlaybackBlock();
    void DeliverCapturedFrame();

    SoundPortClient& client_;
    std::vector<std::int16_t> playbackFrame_;
    std::vector<std::int16_t> captureFrame_;
    std::size_t blockSamples_;
    std::size_t position_ = 0;  ///< In both frames, which advance together.
    std::optional<EchoCanceller> echoCanceller_;
    bool connected_ = false;
    std::atomic<bool> failed_ = false;
    std::unique_ptr<SoundStream> stream_;
};
