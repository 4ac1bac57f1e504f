/// The host's control of the computer's microphone and loudspeaker. Both are served by one sound port, which moves
/// audio while both directions are running.
///
/// Any thread but an audio thread. Operations that list devices or touch the port wait for the sound system; the mute
/// states, energies and the divisor never wait.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "audio/device/sound_system.h"

/// The host passes any number; those not named here select nothing.
enum class EAudioDirection : int { Capture = 0, Playback = 1, Both = 2 };

inline constexpr int kDefaultCaptureDevice = -1;
inline constexpr int kDefaultPlaybackDevice = -2;

/// Divides every sample to 0. In force from start-up, and again whenever the playback stream has been destroyed.
inline constexpr int kSilencingDivisor = INT32_MAX;

/// What the library needs from the layers above. Each may be empty. None is called after `audiolib_close_audio`.
struct AudioLibraryHooks {
    /// Audio thread, once per captured block: must not lock, wait or allocate.
    std::function<bool()> isOutgoingAudioMuted = {};
    /// On the thread that calls `audiolib_set_silence_suppression`.
    std::function<void(bool)> onSilenceSuppression = {};
    /// A device failed, or could not be opened. Any thread; must not wait or call back into the library.
    std::function<void()> onDeviceError = {};
};

// ---- Lifetime ----

/// Selects the default devices, turns echo cancelling on and sets the silencing divisor. Returns 0: a machine without
/// sound merely has no devices.
int audiolib_init_audio(AudioLibraryHooks hooks, std::unique_ptr<SoundSystem> system = CreateCubebSoundSystem());

/// Destroys the sound port. Until the next start-up, stream operations only keep their books. Returns 0.
int audiolib_close_audio();

// ---- Streaming ----

/// Needs the audio driver's streams for `direction` to exist. Also replaces a port that is missing or has failed.
void audiolib_start_audio_streaming(EAudioDirection direction);

/// Destroys the shared port: the other direction falls silent too, until the next start.
void audiolib_stop_audio_streaming(EAudioDirection direction);

void audiolib_capture_restart();
void audiolib_playback_restart();

// ---- Settings and meters. The setters return 0. ----

/// Applies to the next port, and replaces one that is streaming.
int audiolib_set_echo_cancel(bool on);
int audiolib_set_silence_suppression(bool on);

int audiolib_set_capture_mute_state(bool muted);
int audiolib_set_playback_mute_state(bool muted);
bool audiolib_get_capture_mute_state();
bool audiolib_get_playback_mute_state();

/// The mean magnitude of the last block, before the divisor; 0 while muted.
std::uint32_t audiolib_get_capture_energy();
std::uint32_t audiolib_get_playback_energy();

/// Every sample of both directions is divided by `divisor`. Less than 1 counts as 1.
void audiolib_set_volume(int divisor);

/// 0 while playback is not running.
int audiolib_get_conference_audio_level(int conferenceId);

// ---- Devices. A selection takes effect with the next port. ----

/// Compact JSON: {"capture":[{"id":-1,"name":"Default"},{"id":<index>,"name":<name>},...],"playback":[...]}.
std::string audiolib_get_device_list(EAudioDirection direction);

/// These return 0, or -1 when there is no such device. The name "Default" selects the default.
int audiolib_set_capture_device_by_index(int index);
int audiolib_set_playback_device_by_index(int index);
int audiolib_set_capture_device_by_name(std::string_view name);
int audiolib_set_playback_device_by_name(std::string_view name);

int audiolib_get_capture_device();
int audiolib_get_playback_device();
