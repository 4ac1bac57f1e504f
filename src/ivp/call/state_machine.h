#pragma once

// Setting up, answering and ending one call. IVP thread only.
//
//   outgoing:  SETTING_UP -> ACCEPTED -> RINGING -> ESTABLISHED
//   incoming:  IDLE -> SETTING_UP -> OFFERED -> RINGING -> ANSWERING -> ESTABLISHED
//   the end:   HANGING_UP, if this side begins it -> TERMINATING

#include <string_view>

#include "ivp/call/description.h"
#include "ivp/frame.h"

struct ivp_processor_;

/// Sends NEW. False, with the call still IDLE, when the host is unknown or a key is unusable.
bool ivp_processor_contact_remote_node(ivp_processor_& call, const ContactParameters& parameters);

/// What `ivp_processor_run` returns once the call is over.
inline constexpr int kCallIsOver = -1;

/// Handles at most one received frame, and the call's deadlines. Returns how many frames still wait, or `kCallIsOver`.
int ivp_processor_run(ivp_processor_& call);

/// Answers a ringing incoming call if the response says so, and otherwise does nothing.
void ivp_processor_answer_call(ivp_processor_& call, eIVPAnswerCallResponse response);

/// Sends HANGUP and clears the call. One that is already ending keeps its reason and sends nothing.
void ivp_processor_hangup(ivp_processor_& call, std::string_view text, int code);

/// Ends the call without a word to the peer or the listener.
void ivp_processor_terminate(ivp_processor_& call);

// For the transmitter.
void ivp_processor_on_retransmit_timeout(ivp_processor_& call, const ivp_frame_& frame);
void ivp_processor_on_transmit_failure(ivp_processor_& call, const ivp_frame_& frame);
