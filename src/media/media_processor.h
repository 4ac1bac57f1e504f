/// The media processor of one call: captured blocks become media frames, and received frames become one mix.
///
/// Three flows run through it at once, each on one thread at a time: capture, reception and playback. Everything else
/// may be called from any thread while they run. PCM is signed 16-bit mono in host byte order.
///
/// Set-up order: create, `ivpmedia_set_processor`, `ivpmedia_config_transmission`, `ivpmedia_config_recovery`,
/// `ivpmedia_config_audio_processing` for both directions, then silence suppression and filtering if wanted.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>

#include "ivp/frame.h"
#include "media/media_config.h"
#include "media/media_sink.h"
#include "media/media_statistics.h"

struct direct_ap_;

/// Only once no flow can enter the processor any more. Null is ignored.
void ivpmedia_direct_ap_destroy(direct_ap_* ap);

struct MediaProcessorDeleter {
    void operator()(direct_ap_* ap) const { ivpmedia_direct_ap_destroy(ap); }
};
using MediaProcessorPtr = std::unique_ptr<direct_ap_, MediaProcessorDeleter>;

/// `p2p` holds until `ivpmedia_config_transmission` replaces it.
MediaProcessorPtr ivpmedia_direct_ap_create(bool p2p);

// ---- Set-up ----

/// Links the call, which is not owned; null unlinks it. Once this returns, the earlier sink is no longer in use.
void ivpmedia_set_processor(direct_ap_& ap, MediaSink* sink);

/// The answers of the linked sink; 0 without one.
int ivpmedia_get_processor_type(const direct_ap_& ap);
int ivpmedia_get_processor_frameTime(const direct_ap_& ap);

void ivpmedia_config_transmission(direct_ap_& ap, const TransmissionConfig& config);

/// Replaces one direction, and ends its pause. Tracks that exist keep their decoder.
///
/// False leaves the direction unconfigured, so that its audio is dropped: the codec is unknown, or the frame
/// duration is 0 or above a second.
bool ivpmedia_config_audio_processing(direct_ap_& ap, MediaDirection direction, const AudioPathConfig& config);

/// The same for PCM at `rate` on both sides. `divisor` scales down the bytes that a millisecond is taken to have.
bool ivpmedia_config_audio_processing_without_codec(direct_ap_& ap, MediaDirection direction,
                                                    std::chrono::milliseconds frameDuration, std::uint32_t rate,
                                                    std::uint32_t divisor, const JitterConfig& jitter, bool rawFrames);

/// Sends `nRedLayers` (1 to 15) layers of redundancy, and rebuilds losses among the last `nRcvrRange` (3 or more)
/// frames. Returns 0; or, with recovery off, -1 for bad layers and -2 for a bad range.
int ivpmedia_config_recovery(direct_ap_& ap, unsigned nRedLayers, unsigned nRcvrRange);
void ivpmedia_disable_recovery(direct_ap_& ap);

/// Takes effect with the next captured block.
void ivpmedia_config_silence_suppression(direct_ap_& ap, const SilenceConfig& config);

/// Does nothing when none of the three functions is asked for.
void ivpmedia_config_dsp_filtering(direct_ap_& ap, const NoiseFilterConfig& config);

/// Returns the direction's helper record; nothing when the direction is not configured.
std::optional<ivpcodecs_dsphelper_config_> ivpmedia_enable_dsphelper(direct_ap_& ap, MediaDirection direction,
                                                                     std::uint32_t stream);

// ---- The three flows ----

/// Failures of `ivpmedia_process_outgoing_audiodata`.
inline constexpr int kMediaNoOutgoingPath = -5;
inline constexpr int kMediaPayloadTooLong = -8;  ///< A frame duration of audio does not fit one media frame.
inline constexpr int kMediaNotConfigured = -10;
inline constexpr int kMediaNoFrame = -120;

/// Capture: takes one block of any length at the internal rate (see `ivp_frame_::SetMediaSize`).
/// Returns 1 when it completed a media frame, 0 when it did not, or a failure.
int ivpmedia_process_outgoing_audiodata(direct_ap_& ap, FramePtr block);

/// Reception: takes one media frame as it arrived, deciphered.
void ivpmedia_incoming_audio_frame(direct_ap_& ap, FramePtr frame);

/// Playback: fills all of `out` with the mix, at the internal rate. Returns the most bytes that one track gave, which
/// is 0 when nobody talks (the size of `out` in peer-to-peer mode); or -1 in raw frame mode.
int ivpmedia_read_mixed_audio_data(direct_ap_& ap, std::span<std::int16_t> out);

/// Playback without decoding: hands over the next received frame, if there is one. Returns its payload bytes in raw
/// frame mode, else `wantedBytes`; 0 when there is no frame.
int ivpmedia_read_mixed_audio_data_no_copy(direct_ap_& ap, FramePtr& block, std::size_t wantedBytes);

// ---- Controls ----

void ivpmedia_pause_incoming_audio_processing(direct_ap_& ap);
void ivpmedia_resume_incoming_audio_processing(direct_ap_& ap);
void ivpmedia_pause_outgoing_audio_processing(direct_ap_& ap);
void ivpmedia_resume_outgoing_audio_processing(direct_ap_& ap);

/// In dB. A direction is scaled by the sum of its gain and its offset.
void ivpmedia_set_input_gain(direct_ap_& ap, int dB);
void ivpmedia_set_input_gain_offset(direct_ap_& ap, int dB);
void ivpmedia_set_output_gain(direct_ap_& ap, int dB);
void ivpmedia_set_output_gain_offset(direct_ap_& ap, int dB);
std::int16_t ivpmedia_get_input_gain(const direct_ap_& ap);
std::int16_t ivpmedia_get_input_gain_offset(const direct_ap_& ap);
std::int16_t ivpmedia_get_output_gain(const direct_ap_& ap);
std::int16_t ivpmedia_get_output_gain_offset(const direct_ap_& ap);

inline constexpr std::uint16_t kUnityVolume = 10000;

/// How a remote user is played: the greatest volume and priority over the conferences that the user is heard in.
struct UserVolume {
    std::uint16_t volume = kUnityVolume;
    int priority = 0;

    bool operator==(const UserVolume&) const = default;
};

/// Sets how loud `userId` is in one conference. While the user talks, those of a lower priority are ducked; in return
/// the user's own volume is scaled by 3 / (priority + 3). A negative priority counts as 0.
void ivpmedia_set_volume_level(direct_ap_& ap, std::uint32_t userId, std::uint64_t conferenceId, std::uint32_t volume,
                               int priority);

/// Forgets that setting. The local user's own id stands for everybody in the conference.
void ivpmedia_remove_user_conf_volume(direct_ap_& ap, std::uint32_t userId, std::uint64_t conferenceId);

/// Nothing for a user without a setting, who plays as `UserVolume{}`.
std::optional<UserVolume> ivpmedia_get_volume_and_priority(const direct_ap_& ap, std::uint32_t userId);

/// The smoothed packet energy of a conference's talkers; 0 for an unknown conference.
std::uint16_t ivpmedia_get_conf_audio_level(const direct_ap_& ap, std::uint32_t conferenceId);

/// Signal recording is a driver's job; the processor has nothing to record.
inline void ivpmedia_tx_signal_recording_start(direct_ap_& /*ap*/) {}
inline void ivpmedia_tx_signal_recording_stop(direct_ap_& /*ap*/) {}

// ---- Diagnostics ----

/// Fills all of `statistics` but `inactiveCount`.
void ivpmedia_retrieve_statistics(direct_ap_& ap, statistics_& statistics, bool reset);

std::ostream& ivpmedia_write_audio_state(const direct_ap_& ap, std::ostream& out);
