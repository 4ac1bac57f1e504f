/// What the audio library needs of the operating system's sound. Samples are 16-bit mono.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct SoundDevice {
    std::string id;  ///< Names the device to its sound system; empty for whichever is the default.
    std::string name;
    std::string driver;
    int inputChannels = 0;
    int outputChannels = 0;
    unsigned formats = 0;    ///< The sample formats that the device takes, in the sound system's bits; 0 if unknown.
    bool preferred = false;  ///< The device that the default stands for, in its direction.
};

struct SoundStreamParams {
    int sampleRate = 0;
    /// Device ids. A direction without one is left out.
    std::optional<std::string> capture;
    std::optional<std::string> playback;
};

/// Called on the sound system's threads.
class SoundStreamListener {
public:
    virtual ~SoundStreamListener() = default;

    /// Takes what was captured and fills what is to be played. The length differs from call to call; it is the same
    /// for both, except that a direction which the stream lacks is empty.
    virtual void OnAudio(std::span<const std::int16_t> captured, std::span<std::int16_t> toPlay) = 0;

    /// The stream is dead.
    virtual void OnError() = 0;
};

/// One controlling thread at a time. After `Stop`, `OnAudio` is neither running nor called; after destruction, nothing
/// of the listener is.
class SoundStream {
public:
    virtual ~SoundStream() = default;

    virtual bool Start() = 0;
    virtual void Stop() = 0;
};

/// One thread at a time.
class SoundSystem {
public:
    virtual ~SoundSystem() = default;

    /// The devices as they are now.
    virtual std::vector<SoundDevice> Devices() = 0;

    /// A stream that has not been started, or null. `listener` must outlive it.
    virtual std::unique_ptr<SoundStream> Open(const SoundStreamParams& params, SoundStreamListener& listener) = 0;
};

/// The real thing: PulseAudio, ALSA or CoreAudio.
std::unique_ptr<SoundSystem> CreateCubebSoundSystem();
