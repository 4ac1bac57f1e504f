/*
 * Drives a call from its NEW to its end. `ivp_processor_run` takes at most one queued frame at a
 * time, screens it, learns the peer's token and number from it and passes it to `HandleFrame`,
 * which moves `state` and reports to the listener. An outgoing call normally goes from SETTING_UP
 * through ACCEPTED and RINGING to ESTABLISHED, an incoming one through OFFERED, RINGING and
 * ANSWERING. Refusals, hang-ups and the no-answer time-out meet in `Clear`, which records the
 * reason. A change of state comes before the listener is told, because a listener may act on the
 * call from inside an event.
 */
#include "ivp/call/state_machine.h"

#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"
#include "ivp/call/authentication.h"
#include "ivp/call/encryption.h"
#include "ivp/call/processor.h"
#include "ivp/endpoint.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kProtocolVersion = 2;
constexpr auto kNoAnswerTimeout = 60s;
constexpr auto kMatrixNoAnswerTimeout = 10s;
constexpr auto kMatrixNewRetryInterval = 200ms;

// A peer may repeat the frames behind these as often as it likes.
LogThrottle noCodecLines;
LogThrottle noFramesLines;
LogThrottle undecipherableLines;

/// The values of `IE_CAUSE_CODE`.
enum CauseCode : std::uint8_t { kCauseNoRoute = 3, kCauseNormal = 16, kCauseDenied = 43, kCauseUnsupported = 58 };

void Describe(ivp_processor_& call, CallDescription description) {
    for (auto* text : {&description.username, &description.displayname, &description.callednumber,
                       &description.callingName, &description.encryptKey, &description.authKey}) {
        if (text->size() > kMaxCallTextLength) text->resize(kMaxCallTextLength);
    }
    // The lambda sees only the `CallDescription` part of the details, so the error text and the
    // remote address stay as they were.
    call.Edit([&](CallDescription& details) { details = std::move(description); });
}

/// Records why the call has ended and tells the listener.
void Clear(ivp_processor_& call, CallState state, int reason, std::string_view text) {
    // State, reason and text are in place before the listener hears of the end, so it can read
    // them, and in the two ending states a hang-up from inside the event stops at `IsEnding`.
    call.state = state;
    call.error = reason;
    call.Edit([text](CallDetails& details) { details.error_string = text.substr(0, kMaxCallTextLength); });
    if (auto* listener = call.listener.load()) listener->OnCallCleared();
}

void Establish(ivp_processor_& call) {
    auto* listener = call.listener.load();
    if (!listener) return;
    call.state = CallState::ESTABLISHED;
    call.noAnswerDeadline.reset();
    listener->OnCallEstablished();
}

void SendHangup(ivp_processor_& call, std::string_view text, CauseCode cause, bool reliable = true) {
    auto frame = new_ivp_protocol_frame(call, FrameKind::Hangup);
    if (!reliable) frame->retries = 0;
    ivp_ie_append_str(*frame, IE_CAUSE, text.substr(0, kMaxElementLength));
    ivp_ie_append_byte(*frame, IE_CAUSE_CODE, cause);
    ivp_processor_transmit_protocol(call, std::move(frame));
}

void Refuse(ivp_processor_& call, std::string_view text, CauseCode cause, CallEndReason reason) {
    // Only the first refusal is repeated, or a peer that goes on asking would pile up a HANGUP for each NEW.
    SendHangup(call, text, cause, call.error == CallEndReason_None);
    Clear(call, CallState::TERMINATING, reason, text);
}

FramePtr BuildNew(ivp_processor_& call) {
    const auto& details = call.details;
    auto frame = new_ivp_protocol_frame(call, FrameKind::New);
    if (call.IsMatrix()) {
        frame->retry_interval = kMatrixNewRetryInterval;
        // An empty number goes out as "1", so a matrix NEW names a number in any case.
        ivp_ie_append_str(*frame, IE_CALLED_NUMBER, details.callednumber.empty() ? "1" : details.callednumber);
    }
    ivp_ie_append_word(*frame, IE_VERSION, kProtocolVersion);
    ivp_ie_append_dword(*frame, IE_FORMAT, details.codecFamily);
    ivp_ie_append_dword(*frame, IE_CAPABILITY, call.endpoint->localCapability);
    ivp_ie_append_dword(*frame, IE_USER_ID, details.userId);
    ivp_ie_append_str(*frame, IE_USERNAME, details.username);
    ivp_ie_append_str(*frame, IE_DISPLAY_NAME, details.displayname);
    ivp_ie_append_str(*frame, IE_ENCRYPTION_KEY, details.encryptKey);
    if (!details.authKey.empty()) ivp_ie_append_str(*frame, IE_AUTH_KEY, details.authKey);
    ivp_ie_append_str(*frame, IE_CALLING_NAME, details.callingName);
    ivp_ie_append_byte(*frame, IE_PROTECTION_LEVEL, details.protectionLevel);
    ivp_ie_append_samplingrate(*frame, details.samplingRate);
    ivp_ie_append_provisioning(*frame, details.provisioning);
    return frame;
}

/// Accepts the call, lets it ring, and asks what to do with it.
void Offer(ivp_processor_& call) {
    // An offered call no longer waits to be admitted, so it gives back its place among the 128 of
    // `kMaxProvisionalCalls`.
    std::erase(call.endpoint->calls.provisional, &call);
    auto accept = new_ivp_protocol_frame(call, FrameKind::Accept);
    ivp_ie_append_dword(*accept, IE_FORMAT, call.details.codecFamily);
    ivp_ie_append_samplingrate(*accept, call.details.samplingRate);
    ivp_ie_append_provisioning(*accept, call.details.provisioning);
    ivp_processor_transmit_protocol(call, std::move(accept));
    ivp_process_send_protocol_message(call, FrameKind::Ringing);
    // Set before the listener is asked, because `ivp_processor_answer_call` works only in OFFERED
    // or RINGING, and the listener may call it from inside `OnIncomingCall`.
    call.state = CallState::OFFERED;

    auto* listener = call.endpoint->listener.load();
    const auto response = listener ? listener->OnIncomingCall(call) : eIVPAnswerCallResponse::Deny;
    // Nobody took the call up, so nobody will let go of it.
    if (!call.listener) call.ap_terminating = true;
    if (response != eIVPAnswerCallResponse::Deny) {
        // Sends ANSWER for `AnswerNow`. For `Pending` it does nothing, and the call goes on
        // ringing.
        ivp_processor_answer_call(call, response);
    } else if (!call.IsEnding()) {
        // Not reached when the listener has itself hung up while it was asked, so no second HANGUP
        // goes out.
        Refuse(call, "Call Denied", kCauseNormal, CallEndReason_Denied);
    }
}

/// False when the NEW asks for what this side cannot do.
bool ivp_processor_process_new_cmd(ivp_processor_& call, const ivp_frame_& frame) {
    ivp_ies_ ies;
    ivp_parse_ies(ies, frame.Datagram());
    // Recorded before the checks, so that a refused call can still tell who was calling.
    Describe(call, {.userId = ies.userid,
                    .username = std::string{ies.username},
                    .displayname = std::string{ies.displayname},
                    .callednumber = std::string{ies.called_number},
                    .callingName = std::string{ies.calling_name},
                    .encryptKey = std::string{ies.enckey},
                    .authKey = std::string{ies.auth_key},
                    .protectionLevel = ies.protectionlevel,
                    .codecFamily = ies.format,
                    .samplingRate = ies.samplingrate,
                    .provisioning = ies.provisioning});

    // Both values are bit sets: format 4 against capability 6 leaves 4 and passes, 8 against 6
    // leaves 0 and is refused, as is a format of 0.
    if ((call.endpoint->localCapability & ies.format) == 0) {
        FC_LOG_THROTTLED(noCodecLines, 8, kCallLogModule, "ivp_processor_process_new_cmd() NO matching codec !!");
        Refuse(call, "No matching codec", kCauseUnsupported, CallEndReason_Unsupported);
        return false;
    }
    if (ies.provisioning.framesPerPacket == 0) {
        FC_LOG_THROTTLED(noFramesLines, 8, kCallLogModule,
                         "ivp_processor_process_new_cmd() framesPerPacket IE cannot be 0.!!");
        Refuse(call, "framesPerPacket IE cannot be 0.", kCauseUnsupported, CallEndReason_Unsupported);
        return false;
    }
    Offer(call);
    return true;
}

void HandleNew(ivp_processor_& call, const ivp_frame_& frame) {
    // A repeated NEW finds an offered call past IDLE and is ignored, so the layer above is asked
    // once.
    if (call.state != CallState::IDLE) return;
    // The key check has only 16 bits, so a random frame may have admitted the call. The NEW must show the key itself.
    if (call.encrypted && !frame.deciphered) return;
    call.state = CallState::SETTING_UP;
    // Replaces the TERMINATING that `Refuse` has set. The endpoint's listener was not asked about
    // this call, so nobody would let go of it, and `ivp_processor_run` ends an IDLE call without
    // waiting for that.
    if (!ivp_processor_process_new_cmd(call, frame)) call.state = CallState::IDLE;
}

void HandleAck(ivp_processor_& call, int acknowledgedSubclass) {
    FC_LOG(64, kCallLogModule, "Received IVP_ACK");
    // Here only the ACK of the HANGUP itself ends the wait; one still under way for an earlier
    // frame does not. The two steps below look at the state alone.
    if (call.state == CallState::HANGING_UP && acknowledgedSubclass == SubclassOf(FrameKind::Hangup)) {
        call.state = CallState::TERMINATING;
        FC_LOG(8, kCallLogModule,
               "ivp_processor_run() HANGING_UP Acked!! (TERMINATING) callno = " << call.localCallNumber);
    } else if (call.state == CallState::OFFERED) {
        call.state = CallState::RINGING;
    } else if (call.state == CallState::ANSWERING) {
        Establish(call);
    }
}

void HandleHangup(ivp_processor_& call, const FullFrameHeader& header, const ivp_frame_& frame) {
    if (header.kind == FrameKind::Hangup) FC_LOG(32, kCallLogModule, "Received IVP_HANGUP");
    ivp_process_send_ack_frame(call, header);
    ivp_ies_ ies;
    ivp_parse_ies(ies, frame.Datagram());
    // Cause 58 gives Unsupported (12) and 43 gives Denied (14). Other causes count as Remote (3),
    // among them the 16 that `Offer` sends when it denies a call.
    auto reason = CallEndReason_Remote;
    if (ies.causecode == kCauseUnsupported) reason = CallEndReason_Unsupported;
    if (ies.causecode == kCauseDenied) reason = CallEndReason_Denied;
    // An IDLE call stays IDLE, so that `ivp_processor_run` can end it without waiting for the
    // layer above.
    Clear(call, call.state == CallState::IDLE ? CallState::IDLE : CallState::TERMINATING, reason, ies.cause);
}

void HandleFrame(ivp_processor_& call, const FullFrameHeader& header, const ivp_frame_& frame) {
    const int acknowledged = ivp_transmitter_ack_frame(call.endpoint->transmitter, call, header);
    // Comes before the switch, because replies carry `iseq`. With `iseq` at 3, a frame with `oseq`
    // 3 makes it 4; a repetition of that frame no longer matches and leaves it at 4, but still
    // reaches the switch, where it can be acknowledged again if the first ACK was lost.
    if (header.kind != FrameKind::Ack && header.oseq == call.iseq) ++call.iseq;
    if (TypeOf(header.kind) == kDataFrameType) FC_LOG(64, kCallLogModule, "Received IVP_DATA_TYPE");

    switch (header.kind) {
        case FrameKind::New:
            HandleNew(call, frame);
            break;
        case FrameKind::Ping:
            FC_LOG(32, kCallLogModule, "Received IVP_PING");
            // PONG is sent as a reliable frame, so it waits in turn for the peer's ACK, just as a
            // received PONG gets one below. An ACK is answered by nothing, which ends the
            // exchange.
            ivp_process_send_reply_frame(call, FrameKind::Pong, header, true);
            break;
        case FrameKind::LagRequest:
            FC_LOG(64, kCallLogModule, "Received IVP_LAG_RQ");
            ivp_process_send_reply_frame(call, FrameKind::LagReply, header, true);
            break;
        case FrameKind::Pong:
            FC_LOG(32, kCallLogModule, "Received IVP_PONG");
            [[fallthrough]];
        case FrameKind::LagReply:
            FC_LOG(32, kCallLogModule, "Received IVP_PONG or LAG_RP");
            ivp_process_send_ack_frame(call, header);
            break;
        case FrameKind::Ack:
            HandleAck(call, acknowledged);
            break;
        case FrameKind::Hangup:
        case FrameKind::Reject:
            HandleHangup(call, header, frame);
            break;
        case FrameKind::Accept:
            ivp_process_send_ack_frame(call, header);
            // A late repetition of ACCEPT is acknowledged, but cannot take the call back from
            // RINGING or ESTABLISHED.
            if (call.state == CallState::SETTING_UP) call.state = CallState::ACCEPTED;
            break;
        case FrameKind::Ringing:
            ivp_process_send_ack_frame(call, header);
            if (call.state == CallState::ACCEPTED) call.state = CallState::RINGING;
            break;
        case FrameKind::Answer:
            ivp_process_send_ack_frame(call, header);
            call.noAnswerDeadline.reset();
            // ACCEPTED and RINGING need not have come first, so a lost frame does not hold up the
            // call. A repeated ANSWER is acknowledged but not reported again.
            if (call.state != CallState::ESTABLISHED) Establish(call);
            break;
        case FrameKind::Data:
            if (auto* listener = call.listener.load()) listener->OnCallData(frame);
            break;
        default:
            break;
    }
}

/// The frame in its clear form if the call may act on it, else null.
FramePtr Screen(ivp_processor_& call, FramePtr frame) {
    // It may have been queued before the call knew its peer.
    if (call.token != 0 && call.token != frame->token) return nullptr;
    if (!call.authenticated) return ivp_processor_preprocess_for_authentication(call, std::move(frame));
    if (!frame->encrypted) return frame;

    // Asks for `encrypted`, not just for a cipher: a clear call may hold one for its peer's audio,
    // and still drops an enciphered full frame.
    auto plain = call.encrypted ? ivp_processor_decrypt(call, *frame) : nullptr;
    if (!plain) FC_LOG_THROTTLED(undecipherableLines, 16, kCallLogModule, "ivp_processor_run() decryption FAILED!!");
    return plain;
}

void CheckNoAnswer(ivp_processor_& call) {
    if (!call.noAnswerDeadline || SteadyClock::now() <= *call.noAnswerDeadline) return;
    call.noAnswerDeadline.reset();
    // A call that is already over keeps the reason it ended with.
    if (call.state == CallState::TERMINATING) return;
    FC_LOG(8, kCallLogModule,
           "NO ANSWER Timeout (TERMINATING) - username:" << call.details.username << " callno:" << call.localCallNumber
                                                         << " peercallno:" << call.remoteCallNumber);
    // The peer is sent no HANGUP, so there is no ACK to wait for and the call goes straight to
    // TERMINATING.
    Clear(call, CallState::TERMINATING, CallEndReason_NoAnswer, "No Answer");
}

}  // namespace

bool ivp_processor_contact_remote_node(ivp_processor_& call, const ContactParameters& parameters) {
    call.Edit([&](CallDetails& details) {
        details.remoteIPV4Addr = ParseIpv4(parameters.host).value_or(0);
        details.remoteIPPort = parameters.port;
    });
    const auto address = PeerAddress::Resolve(parameters.host, parameters.port);
    if (!address) {
        FC_LOG(2, kCallLogModule, "Host name not found");
        return false;
    }
    call.remoteAddress = *address;
    Describe(call, parameters.description);
    // This side chose the peer, so the frames that come back skip the authentication step in
    // `Screen`.
    call.authenticated = true;
    // Needs `Describe` to have stored the key. A failure here or in the next step leaves a new
    // call IDLE, which `ivp_processor_run` treats as over.
    if (parameters.encrypted && !ivp_processor_enable_encryption(call, call.details.encryptKey, true)) return false;
    if (!ivp_processor_transmit_protocol(call, BuildNew(call))) return false;

    call.state = CallState::SETTING_UP;
    call.noAnswerDeadline = SteadyClock::now() + (call.IsMatrix() ? kMatrixNoAnswerTimeout : kNoAnswerTimeout);
    ivp_processor_wake(call);  // So that its action learns of the deadline.
    return true;
}

int ivp_processor_run(ivp_processor_& call) {
    ivp_processor_verify_parked_frames(call);
    if (auto received = call.rxQueue.remove_frame_at(0)) {
        const auto frame = Screen(call, std::move(received));
        const auto header = frame ? FullFrameHeader::Read(frame->Datagram()) : std::nullopt;
        if (header) {
            // Until its peer has answered, a call with a key knows no sender of a clear frame.
            if (call.token == 0 && (frame->deciphered || !call.encrypted)) {
                call.endpoint->calls.AssignToken(call, frame->token);
            }
            // Has to precede `HandleFrame`: the ACCEPT that answers a NEW takes its destination
            // from here.
            if (call.remoteCallNumber == 0 && call.token != 0) call.remoteCallNumber = header->source;
            HandleFrame(call, *header, *frame);
        } else if (!call.authenticated) {
            // Still IDLE, but not over: a key may yet come.
            return static_cast<int>(call.rxQueue.count());
        }
    }
    CheckNoAnswer(call);

    // Waiting frames come before the end of the call, so a repeated HANGUP in the queue is still
    // acknowledged.
    if (!call.rxQueue.empty()) return static_cast<int>(call.rxQueue.count());
    if (call.state != CallState::TERMINATING && call.state != CallState::IDLE) return 0;
    // An IDLE call was refused or never began, so its action may end at once. A TERMINATING one
    // stays until the layer above has let go.
    if (call.state == CallState::IDLE) call.ap_terminating = true;
    FC_LOG(8, kCallLogModule,
           "IvpProcessor.Run: Time to Destroy Action : " << static_cast<int>(call.state)
                                                         << " callno = " << call.localCallNumber);
    return kCallIsOver;
}

void ivp_processor_answer_call(ivp_processor_& call, eIVPAnswerCallResponse response) {
    const bool ringing = call.state == CallState::OFFERED || call.state == CallState::RINGING;
    // A second answer finds the call ANSWERING and is ignored. `Deny` does nothing here either;
    // turning down a ringing call takes `ivp_processor_hangup`.
    if (response != eIVPAnswerCallResponse::AnswerNow || !ringing) return;
    ivp_process_send_protocol_message(call, FrameKind::Answer);
    call.state = CallState::ANSWERING;
}

void ivp_processor_hangup(ivp_processor_& call, std::string_view text, int code) {
    if (call.IsEnding()) return;
    // Queued before `Clear` tells the listener. NetworkTimeout (21) goes out as cause 3, other
    // codes as 16.
    SendHangup(call, text, code == CallEndReason_NetworkTimeout ? kCauseNoRoute : kCauseNormal);
    Clear(call, CallState::HANGING_UP, code, text);
}

void ivp_processor_terminate(ivp_processor_& call) {
    // Tells neither the peer nor the listener. The wake-up is needed because a sleeping action
    // would see the new state only when its timer next fires.
    call.state = CallState::TERMINATING;
    ivp_processor_wake(call);
}

void ivp_processor_on_retransmit_timeout(ivp_processor_& call, const ivp_frame_& frame) {
    // A HANGUP that nobody acknowledged is not followed by another. For other frames
    // `ivp_processor_hangup` tells the listener, unless the call is already ending.
    if (KindOfSent(frame) == FrameKind::Hangup) {
        FC_LOG(16, kCallLogModule, "Retransmission Timeout (TERMINATING) callno = " << call.localCallNumber);
    } else {
        FC_LOG(4, kCallLogModule,
               "ivp_processor_on_retransmit_timeout() Network Timeout, hanging up!! frameType="
                   << int{frame.type} << ", subclass=" << int{frame.subclass});
        ivp_processor_hangup(call, "Network Timeout", CallEndReason_Local);
    }
    // An exhausted call repeats nothing, so no time-out would end a wait for the acknowledgement of its HANGUP.
    ivp_processor_terminate(call);
}

// Leaves the call's state alone; giving up on a peer is the business of
// `ivp_processor_on_retransmit_timeout`.
void ivp_processor_on_transmit_failure(ivp_processor_& /*call*/, const ivp_frame_& /*frame*/) {
    FC_LOG(4, kCallLogModule, "ivp_processor_on_transmit_failure() Send Failed");
}
