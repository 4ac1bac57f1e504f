/*
 * Reads datagrams from a socket into pooled frames and hands them to the call processors. Full
 * frames are processed as soon as they arrive, while media frames of known calls wait in a bounded
 * queue that is worked off after the reading. Control traffic thus goes ahead of media read in the
 * same run.
 */
#include "ivp/transport/receiver.h"

#include <algorithm>
#include <span>

#include "foundation/bytes.h"
#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"
#include "ivp/call/processor.h"
#include "ivp/call/routing.h"
#include "ivp/endpoint.h"
#include "ivp/frame_pool.h"

namespace {

constexpr char kModule[] = "RX/TX";
constexpr int kDatagramsPerRun = 50;
constexpr int kShortestDatagram = 4;
constexpr int kDropsPerLogLine = 100;

LogThrottle shortDatagramLines;

void QueueMedia(ivp_rx& receiver, FramePtr frame) {
    receiver.mediaQueue.append_frame(std::move(frame));
    // The oldest frames go first, and discarding the returned pointer gives up the queue's hold on
    // them. A loop is needed because a lowered limit can leave several too many.
    while (receiver.mediaQueue.count() > receiver.queueLimit) {
        receiver.mediaQueue.remove_frame_at(0);
        // The logged drop sets the countdown to 100 and takes it to 99, so the next line comes 100
        // drops later.
        if (receiver.overflowCountdown < 1) {
            FC_LOG(16, kModule, "Rx Audio overflow, dropping packet locally");
            receiver.overflowCountdown = kDropsPerLogLine;
        }
        --receiver.overflowCountdown;
    }
}

/// False when there is nothing more to read.
bool ReadDatagram(ivp_rx& receiver) {
    PeerAddress source;
    const auto size = receiver.socket.Receive(receiver.readBuffer, source);
    if (size < 0) return false;
    if (size < kShortestDatagram) {
        FC_LOG_THROTTLED(shortDatagramLines, 2, kModule,
                         "ivp_receiver_read_socket() - received less than 4 bytes, nBytes=" << size);
        // A short datagram is skipped, not taken for the end, as others may wait behind it.
        return true;
    }
    auto frame = new_ivp_frame();
    frame->datagram_length = static_cast<std::uint32_t>(size);
    // Needs a `readBuffer` no longer than a frame's `data`.
    std::ranges::copy(std::span{receiver.readBuffer}.first(frame->datagram_length), frame->data.begin());
    ivp_receiver_handle_datagram(receiver, std::move(frame), source);
    return true;
}

}  // namespace

ivp_rx::ivp_rx(IvpEndpoint& owner) : endpoint(owner) {
    // Fills the main pool ahead of the first datagram; further receivers find it done.
    ivp_frame_manager_create();
}

void ivp_config_receiver(ivp_rx& receiver, int socket) {
    receiver.socket.Attach(socket);
}

void ivp_receiver_set_frame_limit(ivp_rx& receiver, std::uint32_t queueLimit, std::uint32_t framesPerRun) {
    receiver.queueLimit = queueLimit;
    receiver.mediaFramesPerRun = framesPerRun;
}

void ivp_receiver_read_socket(ivp_rx& receiver) {
    // The bound lets queued media have its turn even when datagrams keep coming.
    for (int read = 0; read < kDatagramsPerRun; ++read) {
        if (!ReadDatagram(receiver)) break;
    }
    for (std::uint32_t i = 0; i < receiver.mediaFramesPerRun && !receiver.mediaQueue.empty(); ++i) {
        ivp_processor_process_mediaframe(receiver.endpoint, receiver.mediaQueue.remove_frame_at(0));
    }
}

void ivp_receiver_handle_datagram(ivp_rx& receiver, FramePtr frame, const PeerAddress& source) {
    const auto firstWord = ByteReader{frame->Datagram()}.U16Be();
    const std::uint16_t callNumber = firstWord & kCallNumberMask;
    const bool full = (firstWord & kFullFrameBit) != 0;
    frame->length = frame->datagram_length;
    frame->header_length = full ? kFullFrameHeaderSize : kMediaHeaderSize;
    // Call number 0 names no call. Past this line the whole header, 14 or 17 bytes, is known to be
    // present.
    if (callNumber == 0 || frame->length < frame->header_length) return;

    // Must precede the lookup below, which finds the call by this token.
    frame->token = source.TokenFor(callNumber);
    if (full) {
        ivp_processor_process_protocolframe(receiver.endpoint, std::move(frame), source);
    } else if (receiver.endpoint.calls.find_ivp_processor_from_token(frame->token)) {
        // Strays stay out of the queue, where they would push a call's own frames out.
        QueueMedia(receiver, std::move(frame));
    }
}

// Media still waiting is dropped unprocessed before the endpoint's calls are told to end.
void ivp_receiver_destroy(ivp_rx& receiver) {
    FC_LOG(4, kModule, "ivp_receiver_destroy()");
    receiver.mediaQueue.clear();
    for (auto* call : receiver.endpoint.calls.All()) init_destroy_ivp_processor(*call);
}
