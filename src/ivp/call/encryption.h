#pragma once

// A call's use of the frame cipher. How much of a frame stays clear follows from its kind and the call's type.
// IVP thread, but for enciphering media frames, which is the job of the thread that sends them.

#include <string_view>

#include "ivp/frame.h"

struct ivp_processor_;

/// Gives the call a key to decipher with. With `setEncrypted` it also enciphers all that it sends from now on, and so
/// sends nothing if this fails.
bool ivp_processor_enable_encryption(ivp_processor_& call, std::string_view hexKey, bool setEncrypted);

void ivp_processor_disable_encryption(ivp_processor_& call);

/// Replaces the frame by its enciphered form; leaves it alone on a call that is not encrypted. On failure it is gone.
bool ivp_processor_encrypt(ivp_processor_& call, FramePtr& frame);

/// The plain form of an enciphered frame. Null when the call has no key, when less than a header comes out, and when a
/// full frame shows the key to be wrong.
FramePtr ivp_processor_decrypt(ivp_processor_& call, const ivp_frame_& frame);
