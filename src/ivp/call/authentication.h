#pragma once

// Admits an incoming call by key. An enciphered call must be readable with one of the endpoint's keys; a clear NEW
// must name one. While no key fits, the call's frames are parked and the endpoint's listener is asked for more.
// IVP thread only.

#include "ivp/call/listeners.h"
#include "ivp/frame.h"

struct IvpEndpoint;

/// The most frames that a call keeps waiting, and the most that it keeps parked, before it is authenticated.
inline constexpr std::uint32_t kMaxUnauthenticatedFrames = 8;

/// Takes a frame of a call that is not authenticated. When the frame authenticates the call it comes back, deciphered;
/// otherwise it is parked or dropped.
FramePtr ivp_processor_preprocess_for_authentication(ivp_processor_& call, FramePtr frame);

/// Tries keys on the first parked frame of the token's call. If one fits, all the parked frames are handled after
/// all; if none does, that frame is dropped.
void ivp_processor_process_decryption_validation(IvpEndpoint& endpoint, ConnectionToken token, const KeyList& keys);

/// Drops the parked frames of the token's call.
void ivp_processor_deny_keys(IvpEndpoint& endpoint, ConnectionToken token);

/// Drops the parked frames once they have waited too long.
void ivp_processor_verify_parked_frames(ivp_processor_& call);
