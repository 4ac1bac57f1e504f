#include "ivp/transport/transmitter.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "foundation/bytes.h"
#include "foundation/log.h"
#include "ivp/call/call_table.h"
#include "ivp/call/processor.h"
#include "ivp/call/state_machine.h"

namespace {

using namespace std::chrono_literals;

constexpr char kModule[] = "Collections";
constexpr std::size_t kFragmentationSize = 4000;
constexpr auto kLongestRetryInterval = 2000ms;
constexpr int kRetryIntervalGrowth = 4;

/// A sent frame, and a received one that stands in for its acknowledgement. A NEW needs no row: any protocol frame
/// acknowledges it.
constexpr std::pair<FrameKind, FrameKind> protocolFramesMatchingTable[] = {
    {FrameKind::Reject, FrameKind::Hangup},      {FrameKind::Accept, FrameKind::Hangup},
    {FrameKind::AuthRequest, FrameKind::Hangup}, {FrameKind::AuthRequest, FrameKind::AuthReply},
    {FrameKind::AuthReply, FrameKind::Hangup},   {FrameKind::AuthReply, FrameKind::Reject},
};

bool Acknowledges(const FullFrameHeader& received, const ivp_frame_& sent) {
    const std::pair kinds{KindOfSent(sent), received.kind};
    if (std::ranges::count(protocolFramesMatchingTable, kinds) != 0) return true;
    if (sent.timestamp != received.timestamp) return false;
    return kinds == std::pair{FrameKind::LagRequest, FrameKind::LagReply} ||
           kinds == std::pair{FrameKind::Ping, FrameKind::Pong} ||
           (received.kind == FrameKind::Ack && sent.iseq == received.oseq);
}

bool ivp_transmitter_send_frame_now(ivp_tx& transmitter, const ivp_processor_& call, const ivp_frame_& frame,
                                    bool quiet = false) {
    if (frame.datagram_length > kFragmentationSize) {
        FC_LOG(1, kModule, "WARNING: Sending frames larger than 4000 bytes is likely to cause IP fragmentation.");
    }
    const auto result = transmitter.socket.Send(frame.Datagram(), call.remoteAddress);
    const int error = errno;
    if (result < 0 && !quiet) {
        FC_LOG(2, kModule,
               "Transmit Failed, res = " << result << " errno = " << error << " remote_address=" << call.remoteAddress
                                         << " data_length=" << frame.datagram_length);
    }
    return result >= 0;
}

bool SendFullFrame(ivp_tx& transmitter, const ivp_processor_& call, const ivp_frame_& frame, const char* verb) {
    if (!frame.encrypted && !HasSourceCopy(frame.Datagram())) {
        ByteReader in{frame.Datagram()};
        const auto source = in.U16Be();
        in.Skip(sizeof source);
        FC_LOG(2, kModule,
               "IVP Transmitter " << verb << " protocol frame with mismatching src call no: " << source << ' '
                                  << in.U16Be());
    }
    return ivp_transmitter_send_frame_now(transmitter, call, frame);
}

struct CallNumbers {
    const ivp_processor_& call;
};

std::ostream& operator<<(std::ostream& out, CallNumbers numbers) {
    return out << " callNo:" << numbers.call.localCallNumber << " peer:" << numbers.call.remoteCallNumber;
}

void Retransmit(ivp_tx& transmitter, SteadyClock::time_point now) {
    auto& list = transmitter.retransmissionList;
    for (auto* frame = list.get_first_frame(); frame; frame = list.get_next_frame()) {
        auto* call = transmitter.calls.get_processor_at(frame->callno);
        if (!call || call->exhausted) {
            list.remove_frame(*frame);
            continue;
        }
        if (frame->retry_due_timestamp >= now) continue;

        FC_LOG(32, kModule,
               "ivp_transmitter_send_packets retry_due_timestamp: " << frame->retries << CallNumbers{*call});
        if (frame->retries-- <= 0) {
            FC_LOG(32, kModule, "ivp_transmitter_send_packets Error Set Exhausted" << CallNumbers{*call});
            call->exhausted = true;
            ivp_processor_on_retransmit_timeout(*call, *list.remove_frame(*frame));
            continue;
        }
        frame->retry_interval = std::min(frame->retry_interval * kRetryIntervalGrowth, kLongestRetryInterval);
        frame->retry_due_timestamp = now + frame->retry_interval;
        MarkRetransmitted(*frame);
        if (!SendFullFrame(transmitter, *call, *frame, "resending")) ivp_processor_on_transmit_failure(*call, *frame);
    }
}

void SendQueued(ivp_tx& transmitter, SteadyClock::time_point now) {
    while (auto frame = transmitter.transmitQueue.remove_frame_at(0)) {
        const auto* call = transmitter.calls.get_processor_at(frame->callno);
        if (!call) continue;
        FC_LOG(32, kModule, "ivp_transmitter_send_packets:" << transmitter.transmitQueue.count() << CallNumbers{*call});
        // A failure counts as a loss on the way.
        SendFullFrame(transmitter, *call, *frame, "sending");
        if (frame->retries <= 0) continue;
        frame->retry_due_timestamp = now + 2 * frame->retry_interval;
        transmitter.retransmissionList.append_frame(std::move(frame));
    }
}

/// Takes the call's frames out of `list`.
ivp_frame_list_ Extract(ivp_frame_list_& list, const ivp_processor_& call) {
    ivp_frame_list_ extracted;
    for (auto* frame = list.get_first_frame(); frame; frame = list.get_next_frame()) {
        if (frame->callno == call.localCallNumber) extracted.append_frame(list.remove_frame(*frame));
    }
    return extracted;
}

}  // namespace

void ivp_config_transmitter(ivp_tx& transmitter, int socket) {
    transmitter.socket.Attach(socket);
}

void ivp_transmitter_transmit_protocol(ivp_tx& transmitter, FramePtr frame) {
    transmitter.transmitQueue.append_frame(std::move(frame));
}

bool ivp_transmitter_transmit_media(ivp_tx& transmitter, ivp_processor_& call, const ivp_frame_& frame) {
    const bool quiet = call.mediaSendFailing;
    const bool linked = call.linked;
    if (!linked && !quiet) FC_LOG(4, kModule, "Transmit Failed, proc = NULL, frame->callno = " << frame.callno);
    const bool sent = linked && ivp_transmitter_send_frame_now(transmitter, call, frame, quiet);
    call.mediaSendFailing = !sent;
    return sent;
}

void ivp_transmitter_send_packets(ivp_tx& transmitter) {
    if (transmitter.retransmissionList.empty() && transmitter.transmitQueue.empty()) return;
    const auto now = SteadyClock::now();
    Retransmit(transmitter, now);
    SendQueued(transmitter, now);
}

int ivp_transmitter_ack_frame(ivp_tx& transmitter, const ivp_processor_& call, const FullFrameHeader& received) {
    if (TypeOf(received.kind) != kProtocolFrameType) return kNotAProtocolFrame;
    auto& list = transmitter.retransmissionList;
    for (auto* sent = list.get_first_frame(); sent; sent = list.get_next_frame()) {
        if (sent->callno != call.localCallNumber) continue;
        if (KindOfSent(*sent) == FrameKind::New) {
            list.remove_frame(*sent);
        } else if (Acknowledges(received, *sent)) {
            const auto frame = list.remove_frame(*sent);
            return frame->type == kProtocolFrameType ? frame->subclass : 0;
        }
    }
    FC_LOG(128, kModule, "IVPBaseFullFrame: No match found, so no sent frame will be deleted ");
    return kNothingAcknowledged;
}

std::size_t ivp_transmitter_count_pending(const ivp_tx& transmitter, const ivp_processor_& call) {
    std::size_t count = 0;
    for (const auto* list : {&transmitter.transmitQueue, &transmitter.retransmissionList}) {
        for (const auto* frame = list->first(); frame; frame = frame->next) {
            if (frame->callno == call.localCallNumber) ++count;
        }
    }
    return count;
}

void ivp_transmitter_forget_call(ivp_tx& transmitter, const ivp_processor_& call) {
    Extract(transmitter.retransmissionList, call);
    auto unsent = Extract(transmitter.transmitQueue, call);
    while (const auto frame = unsent.remove_frame_at(0)) SendFullFrame(transmitter, call, *frame, "sending");
}
