#include "ivp/call/routing.h"

#include <algorithm>

#include "foundation/bytes.h"
#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"
#include "ivp/call/authentication.h"
#include "ivp/call/encryption.h"
#include "ivp/call/processor.h"
#include "ivp/call/processor_action.h"
#include "ivp/endpoint.h"
#include "ivp/media_frame.h"

namespace {

LogThrottle badDestinationLines;

/// Whether a frame with the token of an ending call comes from a restarted peer that has reused its call number.
bool BeginsAnotherCall(ivp_processor_& call, const ivp_frame_& frame, const FullFrameHeader& header) {
    if (!call.IsEnding() || header.destination != 0) return false;
    if (!frame.encrypted) return header.kind == FrameKind::New;
    const auto plain = ivp_processor_decrypt(call, frame);
    const auto plainHeader = plain ? FullFrameHeader::Read(plain->Datagram()) : std::nullopt;
    return !plainHeader || plainHeader->kind == FrameKind::New;
}

/// Empties the call that has waited longest for a key. It has sent nothing, so it can serve another peer.
ivp_processor_* EvictOldestStranger(std::vector<ivp_processor_*>& provisional) {
    const auto oldest = std::find_if(provisional.begin(), provisional.end(), [](const ivp_processor_* call) {
        return !call->authenticated && !call->finished;
    });
    if (oldest == provisional.end()) return nullptr;
    auto* call = *oldest;
    provisional.erase(oldest);
    call->rxQueue.clear();
    call->parkedFrames.clear();
    call->parkDeadline.reset();
    call->parkedKey.clear();
    return call;
}

ivp_processor_* CreateIncomingCall(IvpEndpoint& endpoint) {
    const auto call = new_ivp_processor(endpoint.shared_from_this(), 0);
    if (!call) return nullptr;
    const auto name = "IVPProc_protocolframe" + std::to_string(call->localCallNumber);
    return IVPProcessorAction::Start(call, name) ? call.get() : nullptr;
}

ivp_processor_* CallForStranger(IvpEndpoint& endpoint, ConnectionToken token, const PeerAddress& source) {
    auto& provisional = endpoint.calls.provisional;
    auto* call =
        provisional.size() < kMaxProvisionalCalls ? CreateIncomingCall(endpoint) : EvictOldestStranger(provisional);
    if (!call) return nullptr;
    provisional.push_back(call);
    call->remoteAddress = source;
    endpoint.calls.AssignToken(*call, token);
    return call;
}

/// Whether a frame may go to a call found by its number. A call with a key that has had no answer yet takes
/// enciphered frames from anyone, since its peer may answer from any address, but a clear frame only when it ends the
/// call and comes from where the call was placed to: so the server can refuse a NEW that it could not decipher, while
/// a stranger can neither end the call nor answer it.
bool MayReach(const ivp_processor_& call, const ivp_frame_& frame, const FullFrameHeader& header,
              const PeerAddress& source) {
    if (call.token != 0) return call.token == frame.token;
    if (!call.encrypted || frame.encrypted) return true;
    return (header.kind == FrameKind::Hangup || header.kind == FrameKind::Reject) && source == call.remoteAddress;
}

bool HasEncryptedFlag(const ivp_frame_& frame) {
    const auto header = MediaHeader::Read(frame.Datagram());
    return header && (header->flags & MediaHeader::kEncryptedFlag) != 0;
}

void SetEncryptedFlag(ivp_frame_& frame, bool on) {
    auto header = MediaHeader::Read(frame.Datagram());
    if (!header) return;
    header->flags = on ? header->flags | MediaHeader::kEncryptedFlag : header->flags & ~MediaHeader::kEncryptedFlag;
    header->Write(frame.Datagram());
}

}  // namespace

bool ivp_processor_process_protocolframe(IvpEndpoint& endpoint, FramePtr frame, const PeerAddress& source) {
    const auto header = FullFrameHeader::Read(frame->Datagram());
    if (!header) return false;
    frame->encrypted = !HasSourceCopy(frame->Datagram());
    if (header->destination >= ivp_processor_array::kSize) {
        FC_LOG_THROTTLED(badDestinationLines, 2, kCallLogModule,
                         "ivp_processor_process_protocolframe BAD FRAME dest callno greater than processor list size "
                             << header->destination);
        return false;
    }

    auto* call = endpoint.calls.get_processor_at(header->destination);
    if (call && !MayReach(*call, *frame, *header, source)) return false;
    if (!call) call = endpoint.calls.find_ivp_processor_from_token(frame->token);
    if (!call || BeginsAnotherCall(*call, *frame, *header)) call = CallForStranger(endpoint, frame->token, source);
    if (!call) return false;

    if (call->rxQueue.count() >= (call->authenticated ? kMaxQueuedFrames : kMaxUnauthenticatedFrames)) return false;
    frame->callno = call->localCallNumber;
    call->rxQueue.append_frame(std::move(frame));
    ivp_processor_wake(*call);
    return true;
}

bool ivp_processor_process_mediaframe(IvpEndpoint& endpoint, FramePtr frame) {
    auto* call = endpoint.calls.find_ivp_processor_from_token(frame->token);
    if (!call || !call->authenticated) return false;

    frame->encrypted = call->IsMatrix() ? call->encrypted.load() : HasEncryptedFlag(*frame);
    if (frame->encrypted) {
        // A peer may encipher its audio on a call that is otherwise clear.
        if (!call->cipher) ivp_processor_enable_encryption(*call, call->details.encryptKey, false);
        frame = ivp_processor_decrypt(*call, *frame);
        if (!frame) return false;
        if (!call->IsMatrix()) SetEncryptedFlag(*frame, false);
    }
    auto* listener = call->listener.load();
    if (listener && !call->ap_terminating) listener->OnCallAudio(std::move(frame));
    return true;
}

bool ivp_processor_transmit_media(ivp_processor_& call, FramePtr frame) {
    frame->callno = call.localCallNumber;
    if (!ivp_processor_encrypt(call, frame)) return false;
    if (frame->encrypted && !call.IsMatrix()) SetEncryptedFlag(*frame, true);
    return ivp_transmitter_transmit_media(call.endpoint->transmitter, call, *frame);
}

bool ivp_processor_transmit_data(ivp_processor_& call, std::span<const std::uint8_t> payload) {
    if (payload.size() > kFrameCapacity - kFullFrameHeaderSize) return false;
    auto frame = new_ivp_protocol_frame(call, FrameKind::Data);
    frame->retries = 0;
    ByteWriter{std::span{frame->data}.subspan(kFullFrameHeaderSize)}.Bytes(payload);
    frame->datagram_length += payload.size();
    return ivp_processor_transmit_protocol(call, std::move(frame));
}
