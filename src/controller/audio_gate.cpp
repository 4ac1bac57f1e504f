/*
 * Keeps two things apart: the state last asked for, and a brief opening that overrides it.
 * Update() sets the first and ends the second; OpenBriefly() unmutes without touching the request,
 * and the timeout mutes again. The callback runs under the lock, so it must not call Update() or
 * OpenBriefly(), or it would wait for itself.
 */
#include "controller/audio_gate.h"

#include <utility>

#include "controller/controller_log.h"

AudioGate::AudioGate(std::function<void(bool)> apply)
    : apply_(std::move(apply)), timer_({}, [this](FCTimer&, bool) { OnAudioGateTimeout(); }) {}

void AudioGate::Update(bool mute, bool force) {
    const std::lock_guard lock{mutex_};
    CONTROLLER_LOG(4, "IClientController:updateAudioGate() Request Mute: " << mute);
    // The timer is left to run out: stopping it would wait for a callback that may be waiting for our lock.
    const bool wasBrieflyOpen = std::exchange(brieflyOpen_, false);
    // During a brief opening gateMuted_ is still true although sound passes, so a repeated mute
    // has to go through.
    if (!force && !wasBrieflyOpen && mute == gateMuted_) return;

    gateMuted_ = mute;
    CONTROLLER_LOG(
        16, "IClientController:updateAudioGate() " << (mute ? "Set Audio Out to Mute" : "set Audio Out to UnMute"));
    setMuteOutgoingAudio(mute);
}

void AudioGate::OpenBriefly() {
    const std::lock_guard lock{mutex_};
    if (!gateMuted_) return;
    CONTROLLER_LOG(16, "mdxUpdateKey() TALK key was pressed! So, Unmute audio");
    setMuteOutgoingAudio(false);
    brieflyOpen_ = true;
    timer_.SetInterval(std::chrono::seconds{2});
}

void AudioGate::OnAudioGateTimeout() {
    const std::lock_guard lock{mutex_};
    // Update() may have ended the opening already, or a second key press may have set the timer
    // anew while this call waited for the lock. The later timeout then closes the gate.
    if (!brieflyOpen_ || timer_.IsRunning()) return;
    CONTROLLER_LOG(32, "IClientControllerImpl:OnAudioGateTimeout()");
    brieflyOpen_ = false;
    setMuteOutgoingAudio(true);
}

void AudioGate::setMuteOutgoingAudio(bool mute) {
    CONTROLLER_LOG(16, "IClientController::setMuteOutgoingAudio() isMute:" << mute);
    apply_(mute);
    outgoingAudioMuted_ = mute;
}
