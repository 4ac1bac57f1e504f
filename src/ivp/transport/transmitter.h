#pragma once

#include <chrono>
#include <cstddef>

#include "ivp/frame_list.h"
#include "ivp/full_frame.h"
#include "ivp/transport/shared_socket.h"

class ivp_processor_array;
struct ivp_processor_;

/// A reliable frame is first repeated after twice its retry interval.
inline constexpr int kRetransmissions = 20;
inline constexpr std::chrono::milliseconds kRetryInterval{1000};

/// Writes to an endpoint's socket. Media frames leave at once. Full frames leave in the next run, and the reliable
/// ones again and again until they are acknowledged; when that takes too long their call ends.
///
/// IVP thread only, unless noted.
struct ivp_tx {
    explicit ivp_tx(const ivp_processor_array& callTable) : calls(callTable) {}

    const ivp_processor_array& calls;
    SharedSocket socket;
    ivp_frame_list_ transmitQueue;
    ivp_frame_list_ retransmissionList;  ///< In the order of their first sending.
};

/// Lends the transmitter a socket, or `SharedSocket::kDetached`. The earlier one may then be closed. Any thread.
void ivp_config_transmitter(ivp_tx& transmitter, int socket);

/// Queues a full frame for the call that its `callno` names.
void ivp_transmitter_transmit_protocol(ivp_tx& transmitter, FramePtr frame);

/// For the thread that sends the call's media. Of a run of failures only the first is logged.
bool ivp_transmitter_transmit_media(ivp_tx& transmitter, ivp_processor_& call, const ivp_frame_& frame);

/// One run: repeats what is due, then sends what is queued.
void ivp_transmitter_send_packets(ivp_tx& transmitter);

inline constexpr int kNothingAcknowledged = -1;
inline constexpr int kNotAProtocolFrame = -2;

/// Stops repeating what a received frame acknowledges. Returns the subclass of that frame (0 unless it is of the
/// protocol type), or one of the two values above.
int ivp_transmitter_ack_frame(ivp_tx& transmitter, const ivp_processor_& call, const FullFrameHeader& received);

/// How many frames of the call are queued or wait for their acknowledgement.
std::size_t ivp_transmitter_count_pending(const ivp_tx& transmitter, const ivp_processor_& call);

/// Sends the call's queued frames once and drops the rest, so that none reaches the next call with its number.
void ivp_transmitter_forget_call(ivp_tx& transmitter, const ivp_processor_& call);
