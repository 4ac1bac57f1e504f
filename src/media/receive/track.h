#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/clock.h"
#include "media/audio_path.h"
#include "media/receive/jitter_buffer.h"
#include "media/receive/user_volumes.h"

struct MediaHeader;

/// The audio of one remote sender on its way to the mix. Its owner locks.
struct ap_track_ {
    std::uint32_t userId = 0;
    const ap_user_volume_* user = nullptr;           ///< Null while the user has no volume setting.
    std::unique_ptr<jitter_bf_> jitterBuffer;        ///< Null in raw frame mode.
    std::unique_ptr<PayloadDecoder> arrivalDecoder;  ///< In peer-to-peer mode, where the buffer holds PCM.
    FramePtr pendingFrame;                           ///< In raw frame mode: the latest one.
    SteadyClock::time_point lastArrival;             ///< Of the sender's latest frame. Receiving thread only.

    /// A track for the sender of a frame. Nothing when the decoder or resampler that it needs cannot be made.
    static std::optional<ap_track_> Create(const MediaHeader& header, const ap_path_& path, bool p2p);

    /// Tracks are ordered by the user id's bytes as they travel, read with the first as the least significant. That
    /// order decides ties in the mix, and where it saturates.
    static std::uint32_t KeyOf(std::uint32_t userId) { return __builtin_bswap32(userId); }
    std::uint32_t Key() const { return KeyOf(userId); }

    UserVolume Volume() const { return user ? user->resulting : UserVolume{}; }

    /// The declared energy of the audio that plays next; -1 when there is none.
    int SignalLevel() const {
        if (!jitterBuffer || jitterBuffer->drained.load(std::memory_order_relaxed)) return -1;
        return ivpmedia_jitter_bf_get_current_signal_level(*jitterBuffer);
    }
};

/// Receiving thread only.
void assign_frame_to_track(ap_track_& track, FramePtr frame, std::uint16_t frameCounter);
