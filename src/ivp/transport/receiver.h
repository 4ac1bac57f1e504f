#pragma once

#include <array>
#include <cstdint>

#include "ivp/frame_list.h"
#include "ivp/transport/shared_socket.h"

struct IvpEndpoint;

/// Reads an endpoint's socket. Full frames are routed at once. Media frames wait in a short queue, so that a burst is
/// spread over several runs and late audio is dropped, not piled up.
///
/// IVP thread only, but for `ivp_config_receiver`.
struct ivp_rx {
    explicit ivp_rx(IvpEndpoint& owner);

    IvpEndpoint& endpoint;
    SharedSocket socket;
    ivp_frame_list_ mediaQueue;
    std::uint32_t queueLimit = 100;
    std::uint32_t mediaFramesPerRun = 10;
    int overflowCountdown = 0;  ///< Drops until the next one is logged.
    /// Where a datagram lands first, so that the many runs that find the socket empty take and free no frame.
    std::array<std::uint8_t, kFrameCapacity> readBuffer{};
};

/// Lends the receiver a socket, or `SharedSocket::kDetached`. The earlier one may then be closed. Any thread.
void ivp_config_receiver(ivp_rx& receiver, int socket);

void ivp_receiver_set_frame_limit(ivp_rx& receiver, std::uint32_t queueLimit, std::uint32_t framesPerRun);

/// One run: reads up to 50 datagrams, then delivers some of the queued media.
void ivp_receiver_read_socket(ivp_rx& receiver);

/// Takes one datagram, with only its `datagram_length` set, as if it had come from the socket.
void ivp_receiver_handle_datagram(ivp_rx& receiver, FramePtr frame, const PeerAddress& source);

/// Drops the queued media and has every call's action removed.
void ivp_receiver_destroy(ivp_rx& receiver);
