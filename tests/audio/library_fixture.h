#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "audio/library/audio_info.h"
#include "audio/support/fake_sound_card.h"
#include "media/codecs/support/signals.h"
#include "support/scoped_singleton.h"

/// A fresh audio library, and a driver for it that plays `source` in a loop and records what is captured.
class AudioLibraryFixture : public testing::Test {
protected:
    void Start(std::unique_ptr<SoundSystem> system, bool cancelEcho = false) {
        audiolib_init_audio({.isOutgoingAudioMuted = [this] { return gateShut.load(); },
                             .onSilenceSuppression = [this](bool on) { suppression = on; },
                             .onDeviceError = [this] { ++errors; }},
                            std::move(system));
        audiolib_set_echo_cancel(cancelEcho);
        audiolib_set_volume(1);
    }

    void OpenStreams(int frameSamples = 240, int rate = 48000) {
        sourcePosition_ = 0;
        const auto play = [this](std::span<std::int16_t> block) {
            for (auto& sample : block) sample = source[sourcePosition_++ % source.size()];
            playbackBlockSamples = block.size();
            pumpedSamples += block.size();
            return static_cast<int>(block.size());
        };
        mobile_create_playback_stream(rate, frameSamples, play,
                                      [](std::int64_t id) { return static_cast<int>(id) + 1; });
        mobile_start_playback();
        mobile_create_capture_stream(rate, frameSamples, [this, frameSamples](std::span<const std::int16_t> frame) {
            EXPECT_EQ(std::ssize(frame), frameSamples);
            const std::lock_guard lock{mutex_};
            recorded_.insert(recorded_.end(), frame.begin(), frame.end());
        });
        mobile_start_capture();
    }

    static void CloseStreams() {
        mobile_stop_playback();
        mobile_destroy_playback_stream();
        mobile_stop_capture();
        mobile_destroy_capture_stream();
    }

    /// Everything captured since it was last taken, once that is `atLeast` samples.
    Samples TakeRecorded(std::size_t atLeast = 0) {
        const std::lock_guard lock{mutex_};
        return recorded_.size() >= atLeast ? std::exchange(recorded_, {}) : Samples{};
    }

    Samples source{0};
    std::atomic<std::size_t> playbackBlockSamples = 0;
    std::atomic<std::size_t> pumpedSamples = 0;
    std::atomic<bool> gateShut = false;
    std::atomic<int> errors = 0;
    bool suppression = false;
    FakeSoundCard card;

private:
    std::size_t sourcePosition_ = 0;
    std::mutex mutex_;
    Samples recorded_;
    ScopedSingleton<AudioInfo> library_;
};
