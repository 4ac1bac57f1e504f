// The library's settings and meters that leave the sound port alone.

#include <algorithm>

#include "audio/debug_print.h"
#include "audio/library/audio_info.h"

int audiolib_set_silence_suppression(bool on) {
    naLog("audiolib_set_silence_suppression() was called with value: %s\n", on ? "true" : "false");
    auto& info = *AudioInfo::Instance();
    std::unique_lock lock{info.mutex};
    const auto notify = info.path.hooks.onSilenceSuppression;
    lock.unlock();
    if (notify) notify(on);
    return 0;
}

int audiolib_set_capture_mute_state(bool muted) {
    AudioInfo::Instance()->path.capture.muted = muted;
    return 0;
}

int audiolib_set_playback_mute_state(bool muted) {
    AudioInfo::Instance()->path.playback.muted = muted;
    return 0;
}

bool audiolib_get_capture_mute_state() {
    return AudioInfo::Instance()->path.capture.muted;
}

bool audiolib_get_playback_mute_state() {
    return AudioInfo::Instance()->path.playback.muted;
}

std::uint32_t audiolib_get_capture_energy() {
    return AudioInfo::Instance()->path.capture.energy;
}

std::uint32_t audiolib_get_playback_energy() {
    return AudioInfo::Instance()->path.playback.energy;
}

void audiolib_set_volume(int divisor) {
    AudioInfo::Instance()->path.divisor = std::max(divisor, 1);
}

int audiolib_get_conference_audio_level(int conferenceId) {
    auto& info = *AudioInfo::Instance();
    const std::lock_guard lock{info.levelMutex};
    return info.path.playback.running && info.levelCallback ? info.levelCallback(conferenceId) : 0;
}
