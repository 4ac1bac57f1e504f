#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "foundation/scheduling/timer.h"

/// Decides whether the microphone is sent. It starts muted. Any thread.
class AudioGate {
public:
    /// `apply` is told each new state, under the gate's lock.
    explicit AudioGate(std::function<void(bool mute)> apply);

    /// Asks for a state. It ends a brief opening; otherwise, without `force`, asking for the same again does nothing.
    void Update(bool mute, bool force);

    /// Lets sound through a closed gate for two seconds, so that no syllable is lost while the matrix decides.
    void OpenBriefly();

    /// Takes no lock: for the audio thread.
    bool IsMuted() const { return outgoingAudioMuted_; }

private:
    void OnAudioGateTimeout();
    void setMuteOutgoingAudio(bool mute);

    const std::function<void(bool)> apply_;
    std::atomic<bool> outgoingAudioMuted_ = true;

    std::mutex mutex_;
    bool gateMuted_ = false;  ///< As last asked for.
    bool brieflyOpen_ = false;
    FCTimer timer_;
};
