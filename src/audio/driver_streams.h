/// The audio library as an audio driver sees it: one capture and one playback stream of 16-bit mono samples.
///
/// Any thread but an audio thread. The first stream ever created fixes the sampling rate of both. Once a stream has
/// been destroyed, its callbacks are not running and will not be called again.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

/// The most samples in a frame.
inline constexpr int kMaxFramesPerBuffer = 2048;
/// In Hz.
inline constexpr int kLowestDeviceRate = 8000;
inline constexpr int kHighestDeviceRate = 192000;

/// Audio thread. Fills the block; returns how many samples it gave, or 0 or less for a failure.
using PlaybackPump = std::function<int(std::span<std::int16_t>)>;
/// Audio thread. Takes one frame.
using CapturePump = std::function<void(std::span<const std::int16_t>)>;
/// On the thread that calls `audiolib_get_conference_audio_level`.
using ConferenceLevelCallback = std::function<int(std::int64_t conferenceId)>;

/// Registers the callbacks and sets up the sound port, unless there is one. Rate and frame length must be within the
/// limits above. The playback pump is asked for blocks of the port's choosing.
void mobile_create_playback_stream(int sampleRate, int framesPerBuffer, PlaybackPump pump,
                                   ConferenceLevelCallback level);
/// The capture pump always gets exactly `framesPerBuffer` samples.
void mobile_create_capture_stream(int sampleRate, int framesPerBuffer, CapturePump pump);

/// Audio flows from when both have been started until both have been stopped.
void mobile_start_playback();
void mobile_start_capture();
void mobile_stop_playback();
void mobile_stop_capture();

/// Each destroys the shared port.
void mobile_destroy_playback_stream();
void mobile_destroy_capture_stream();

// ---- The port by itself, for a driver that steers it by hand. These leave the streams' running states alone. ----

void audiolib_setup_play();
void audiolib_setup_capture();

/// Connect or disconnect the port whatever is running.
void audiolib_start();
void audiolib_stop();

/// The starts connect it if both directions are running, and the stops disconnect it if neither is.
void audiolib_start_play();
void audiolib_start_capture();
void audiolib_stop_play();
void audiolib_stop_capture();

void audiolib_destroy_playback_stream();
void audiolib_destroy_capture_stream();

/// Passes one block each way, as a port would. Does nothing while a port is connected.
void audiolib_cb(std::span<std::int16_t> output, std::span<const std::int16_t> input);
