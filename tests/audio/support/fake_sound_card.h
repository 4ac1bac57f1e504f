/// A sound system that a test drives by hand. Any thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "audio/device/sound_system.h"

class FakeSoundCard {
public:
    /// What to start the audio library on. The card must outlive it.
    std::unique_ptr<SoundSystem> System();

    /// One callback of the stream; false, with nothing done, when none is running.
    bool Exchange(std::span<const std::int16_t> captured, std::span<std::int16_t> played);
    /// Feeds `captured` in callbacks of `callbackSamples`, and returns what was played meanwhile.
    std::vector<std::int16_t> Run(std::span<const std::int16_t> captured, std::size_t callbackSamples = 441);

    /// Kills the open stream.
    void Fail();

    /// What the open stream was asked for.
    std::optional<SoundStreamParams> OpenStream() const;
    bool IsRunning() const;

    std::vector<SoundDevice> devices{{"out", "Speaker", "fake", 0, 2}, {"in", "Microphone", "fake", 1, 0}};
    std::atomic<bool> refuseToOpen = false;

private:
    class FakeSystem;
    class FakeStream;

    mutable std::mutex mutex_;
    std::optional<SoundStreamParams> params_;
    SoundStreamListener* listener_ = nullptr;
    bool running_ = false;
};
