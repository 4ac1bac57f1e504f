/*
 * Creates and retires call records and builds the full frames they send. A new call is entered in
 * the endpoint's table, an action then runs it, and `destroy_ivp_processor` takes it out again;
 * `init_destroy_ivp_processor` only asks for the action to go. Frames leave through
 * `ivp_processor_transmit_protocol`, which enciphers them and hands them to the transmitter. New
 * messages take the call's own next number and timestamp, while replies mirror those of the frame
 * they answer.
 */
#include "ivp/call/processor.h"

#include <chrono>

#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"
#include "ivp/call/encryption.h"
#include "ivp/call/processor_action.h"
#include "ivp/endpoint.h"

namespace {

/// A peer that asks for replies and acknowledges none gets the rest once only.
constexpr std::size_t kMaxUnacknowledgedFrames = 64;

// Any stranger's frame makes a call.
LogThrottle newCallLines;
LogThrottle noNumberLines;

void MakeReliable(ivp_frame_& frame) {
    frame.retries = kRetransmissions;
    frame.retry_interval = kRetryInterval;
}

}  // namespace

std::shared_ptr<ivp_processor_> new_ivp_processor(const std::shared_ptr<IvpEndpoint>& endpoint,
                                                  std::uint16_t callNumber) {
    FC_LOG_THROTTLED(newCallLines, 4, kCallLogModule, "new_ivp_processor");
    if (callNumber == 0) callNumber = endpoint->calls.reserve_nextAvailableCallNumber();
    if (callNumber == 0) {
        FC_LOG_THROTTLED(noNumberLines, 4, kCallLogModule, "new_ivp_processor: next available call number is 0");
        return nullptr;
    }
    auto call = std::make_shared<ivp_processor_>(endpoint, callNumber);
    // A number given by the caller may be taken, and `Add` is what finds out. The record then dies
    // here with its last pointer.
    if (!endpoint->calls.Add(*call)) {
        FC_LOG(4, kCallLogModule, "new_ivp_processor: call number " << callNumber << " is not available");
        return nullptr;
    }
    FC_LOG(32, kCallLogModule, "new_ivp_processor: callno = " << callNumber);
    return call;
}

void destroy_ivp_processor(ivp_processor_& call) {
    FC_LOG(64, kCallLogModule, "destroy_ivp_processor: callno = " << call.localCallNumber);
    // Cleared before the number is freed, so that a holder of the record cannot send under a
    // number that has passed to another call.
    call.linked = false;
    call.finished = true;
    ivp_transmitter_forget_call(call.endpoint->transmitter, call);
    call.endpoint->calls.Remove(call);
    call.rxQueue.clear();
    call.parkedFrames.clear();
    // `ivp_processor_wake` may run on another thread; under the lock it finds either a live action
    // or null.
    const std::lock_guard lock{call.mutex};
    call.action = nullptr;
}

bool init_destroy_ivp_processor(ivp_processor_& call) {
    if (!call.action) return false;
    call.finished = true;
    call.action->Destroy();
    return true;
}

void ivp_processor_wake(ivp_processor_& call) {
    const std::lock_guard lock{call.mutex};
    if (call.action) call.action->SetDisabled(false);
}

std::uint32_t ivp_process_get_timestamp(ivp_processor_& call) {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto now = static_cast<std::uint32_t>(sinceEpoch / std::chrono::milliseconds{1});
    // The difference is signed because the 32 bits wrap every 49 days.
    const bool later = !call.lastTimestamp || static_cast<std::int32_t>(now - *call.lastTimestamp) > 0;
    // Two frames in one ms: last 1000 and now 1000 give 1001. After the wrap, last 4294967295 and
    // now 4 differ by 5, so 4 counts as later.
    call.lastTimestamp = later ? now : *call.lastTimestamp + 1;
    return *call.lastTimestamp;
}

FramePtr new_ivp_protocol_frame(ivp_processor_& call, FrameKind kind) {
    // Building a frame uses up a sequence number (255 is followed by 0), even if the frame is then
    // lost.
    const FullFrameHeader header{.source = call.localCallNumber,
                                 .destination = call.remoteCallNumber,
                                 .timestamp = ivp_process_get_timestamp(call),
                                 .oseq = call.oseq++,
                                 .iseq = call.iseq,
                                 .kind = kind};
    auto frame = header.ToFrame();
    MakeReliable(*frame);
    return frame;
}

bool ivp_processor_transmit_protocol(ivp_processor_& call, FramePtr frame) {
    frame->callno = call.localCallNumber;
    if (!call.linked || !ivp_processor_encrypt(call, frame)) return false;
    ivp_transmitter_transmit_protocol(call.endpoint->transmitter, std::move(frame));
    return true;
}

bool ivp_process_send_protocol_message(ivp_processor_& call, FrameKind kind) {
    return ivp_processor_transmit_protocol(call, new_ivp_protocol_frame(call, kind));
}

bool ivp_process_send_reply_frame(ivp_processor_& call, FrameKind kind, const FullFrameHeader& received,
                                  bool reliable) {
    // For a received frame with `oseq` 4 and `iseq` 7 the reply has `oseq` 7 and the same
    // timestamp, by which the peer finds the frame that is meant. `call.oseq` does not move.
    const FullFrameHeader header{.source = received.destination,
                                 .destination = received.source,
                                 .timestamp = received.timestamp,
                                 .oseq = received.iseq,
                                 .iseq = call.iseq,
                                 .kind = kind};
    auto frame = header.ToFrame();
    if (reliable && ivp_transmitter_count_pending(call.endpoint->transmitter, call) < kMaxUnacknowledgedFrames) {
        MakeReliable(*frame);
    }
    return ivp_processor_transmit_protocol(call, std::move(frame));
}

bool ivp_process_send_ack_frame(ivp_processor_& call, const FullFrameHeader& received) {
    return ivp_process_send_reply_frame(call, FrameKind::Ack, received, false);
}
