#pragma once

// Brings received frames to their calls, and the payload of a call to the transmitter. IVP thread unless noted.

#include <cstdint>
#include <span>

#include "ivp/frame.h"

class PeerAddress;
struct IvpEndpoint;
struct ivp_processor_;

/// The most calls that wait to be admitted at one time; a further stranger takes the place of the oldest.
inline constexpr std::size_t kMaxProvisionalCalls = 128;
/// The most full frames that wait for one call; further ones are dropped.
inline constexpr std::uint32_t kMaxQueuedFrames = 512;

/// Queues a full frame, marked with its sender's token, for its call; a stranger's frame gets a new call. False when
/// it is dropped.
bool ivp_processor_process_protocolframe(IvpEndpoint& endpoint, FramePtr frame, const PeerAddress& source);

/// Deciphers a media frame, marked with its sender's token, and hands it to its call's listener. False when it has no
/// call or cannot be deciphered.
bool ivp_processor_process_mediaframe(IvpEndpoint& endpoint, FramePtr frame);

/// Enciphers a media frame if the call is encrypted, and sends it at once. For one thread at a time, usually an audio
/// thread; neither allocates nor waits.
bool ivp_processor_transmit_media(ivp_processor_& call, FramePtr frame);

/// Queues one DATA frame, which is sent once. False when it does not fit a frame (5874 bytes, or 5846 enciphered) or
/// cannot be enciphered.
bool ivp_processor_transmit_data(ivp_processor_& call, std::span<const std::uint8_t> payload);
