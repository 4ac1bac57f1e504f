/*
 * Turns received bytes into answers, deliveries and changes of link state. `OnReceivedData` feeds
 * the deframer, which hands its frames to `OnReceiveFrame`; that re-arms the timer, reports a
 * recovery and passes the frame on by type, while the framer keeps the sequence numbers and sends
 * the replies. Silence takes the other path: the expired timer enables the action, and `Run` lets
 * `OnSilence` move the state on. A hook may call `Destroy` in the middle of this, so a null
 * `channel_` is the sign to stop.
 */
#include "datalink/hdlc/hdlc_processor.h"

#include <algorithm>
#include <utility>

#include "datalink/hdlc/hdlc_framer.h"
#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kModule = "DCOM-HDLC";

// The peer's frames decide how often these are written.
LogThrottle oversizeDataLines;
LogThrottle remoteResetLines;
LogThrottle unhandledFrameLines;

}  // namespace

// The timer only wakes the action. Timers fire before the socket is read and the action runs after, so a frame that
// was waiting during a stall still counts as in time.
CHdlcProcessor::CHdlcProcessor(LinkListener& channel, std::shared_ptr<CHdlcFramer> framer)
    : FCPeriodicAction("IVPDataProc", 0ms),
      channel_(&channel),
      framer_(std::move(framer)),
      deframer_([this](const CHdlcFrame& frame) { OnReceiveFrame(frame); }),
      inactivityTimer_(0ms, [this](FCTimer&, bool) { SetDisabled(false); }) {}

void CHdlcProcessor::Start() {
    state_ = State::AwaitingFirstLink;
    keepAliveMissed_ = false;
    deframer_.Reset();
    Arm(keepAliveTimeout_);
}

void CHdlcProcessor::Destroy() {
    // Frames that a `Feed` in progress has yet to hand over are dropped on this null.
    channel_ = nullptr;
    inactivityTimer_.Stop();
    FCPeriodicAction::Destroy();
}

bool CHdlcProcessor::Run() {
    // Without this the interval of 0 ms would keep the action running. The timer is then looked at
    // again, because a frame handled since it fired has re-armed it, and the peer was not silent.
    SetDisabled(true);
    if (!inactivityTimer_.IsRunning()) OnSilence();
    return true;
}

void CHdlcProcessor::OnReceivedData(std::span<const std::uint8_t> data) {
    if (data.size() > CHdlcFrame::kMaxImageSize) {
        FC_LOG_THROTTLED(oversizeDataLines, 2, kModule, "OnReceiveData: Unexpected frame size: " << data.size());
        return;
    }
    const auto self = shared_from_this();  // A hook may destroy the channel, which owns this processor.
    deframer_.Feed(data);
}

void CHdlcProcessor::SetKeepAliveTimeout(std::chrono::seconds timeout) {
    keepAliveTimeout_ = timeout;
    // After a miss the timer measures the rest of the inactive time-out, so the new value waits
    // for the next frame.
    if (keepAliveMissed_) return;
    FC_LOG(16, kModule,
           "SetKeepAliveTimeout - restarting inactive timer for " << timeout.count()
                                                                  << " seconds (no keep alive missed) !!!");
    Arm(timeout);
}

void CHdlcProcessor::SetInactiveTimeout(std::chrono::seconds timeout) {
    inactiveTimeout_ = timeout;
    if (!keepAliveMissed_) return;
    FC_LOG(
        16, kModule,
        "SetInactiveTimeout - restarting inactive timer for " << timeout.count() << " seconds (keep alive missed) !!!");
    Arm(timeout);
}

void CHdlcProcessor::OnReceiveFrame(const CHdlcFrame& frame) {
    if (!channel_) return;
    FC_LOG(128, kModule, "CHdlcProcessor: Received Frame: " << frame.Dump() << " Ch: " << Channel());
    frame.Print();

    Arm(keepAliveTimeout_);
    // The exchange stands first so that the flag is cleared in every state, though the hook is
    // raised only on a link that is up.
    if (std::exchange(keepAliveMissed_, false) && state_ == State::Connected) {
        FC_LOG(16, kModule, "CHdlcProcessor::Main() Keep alive recovered Ch:" << Channel());
        framer_->OnKeepAliveRecovered();
        if (!channel_) return;
    }

    switch (frame.GetFrameType()) {
        case CHdlcFrame::U_FRAME:
            return OnReceiveUFrame(frame);
        case CHdlcFrame::S_FRAME:
            return OnReceiveSFrame(frame);
        case CHdlcFrame::I_FRAME:
            return OnReceiveIFrame(frame);
    }
}

void CHdlcProcessor::OnReceiveUFrame(const CHdlcFrame& frame) {
    if (frame.GetControlType() == CHdlcFrame::U_SABME) {
        if (state_ == State::Connected) {
            FC_LOG_THROTTLED(
                remoteResetLines, 16, kModule,
                "CHdlcProcessor: received additional U-frame (U_SABME): Remote Link Reset Ch:" << Channel());
        } else {
            FC_LOG(16, kModule, "CHdlcProcessor: set to extended asynchronous balanced mode Ch:" << Channel());
        }
        channel_->OnReset();
        framer_->OnReset();
        state_ = State::Connected;
        framer_->OnConnected();
        // One of the hooks above may have called `Destroy`.
        if (channel_) Answer(frame, CHdlcFrame::U_UA);
    } else if (frame.GetControlType() == CHdlcFrame::U_UA) {
        framer_->AckUnnumberedFrame();
        if (framer_->IsConnected()) state_ = State::Connected;
    } else {
        FC_LOG_THROTTLED(unhandledFrameLines, 16, kModule,
                         "CHdlcProcessor: Warning - received unhandled U-Frame: "
                             << std::hex << int{frame.GetControlType()} << std::dec << " Ch: " << Channel());
    }
}

void CHdlcProcessor::OnReceiveSFrame(const CHdlcFrame& frame) {
    framer_->AckTransmittedFrame(frame.GetAcknowledgedSequence());
    // Responses end here. If they were answered too, two ends of this kind would reply to each
    // other for ever.
    if (frame.GetAddressType() != CHdlcFrame::COMMAND) return;
    if (frame.GetControlType() == CHdlcFrame::S_REJ) {
        framer_->RetransmitFrame(frame.GetAcknowledgedSequence());
    } else {
        Answer(frame, CHdlcFrame::S_RR);
    }
}

void CHdlcProcessor::OnReceiveIFrame(const CHdlcFrame& frame) {
    FC_LOG(64, kModule, "CHdlcProcessor: received I frame Ch: " << Channel());
    // Our SABME is still going out, and will make the peer number its frames afresh. What we took now would put the
    // two ends out of step.
    if (!framer_->IsConnected()) return;
    framer_->AckTransmittedFrame(frame.GetAcknowledgedSequence());
    if (framer_->AckReceivedFrame(frame.GetFrameSequence())) channel_->OnReceive(frame.GetPayloadData());
}

void CHdlcProcessor::Answer(const CHdlcFrame& command, CHdlcFrame::ControlType response) {
    // The reply takes the frame type of the command, and returns its poll bit so that the peer can
    // match the two.
    CHdlcFrame answer{command.GetFrameType(), CHdlcFrame::RESPONSE, response};
    answer.SetPollFinal(command.GetPollFinal());
    framer_->SendFrame(std::move(answer));
}

// With the defaults of 4 s and 10 s, the first expiry comes after 4 s and marks a miss, and the
// timer is armed for the other 6 s. If that runs out too, the link is lost. A lost link ignores
// further silence, but a new SABME can still bring it up.
void CHdlcProcessor::OnSilence() {
    if (state_ == State::AwaitingFirstLink) {
        framer_->OnConnectionTimeout();
    } else if (state_ == State::Connected && !keepAliveMissed_) {
        FC_LOG(16, kModule, "CHdlcProcessor::Main() Keep alive missed Ch:" << Channel());
        keepAliveMissed_ = true;
        // Armed before the hook is raised, so that a `Destroy` within the hook has the last word
        // on the timer.
        Arm(inactiveTimeout_ - keepAliveTimeout_);
        framer_->OnKeepAliveMissed();
    } else if (state_ == State::Connected) {
        FC_LOG(16, kModule, "CHdlcProcessor::Main() TIMEOUT, inactive for too long, resetting framer Ch:" << Channel());
        state_ = State::Lost;
        framer_->OnDisconnected();
    }
}

// A timer without a positive interval would never fire, and a dead link would go unnoticed.
void CHdlcProcessor::Arm(std::chrono::seconds timeout) {
    // An inactive time-out of 3 s with a keep-alive of 4 s asks for -1 s, which becomes 1 ms.
    inactivityTimer_.SetInterval(std::max<std::chrono::milliseconds>(timeout, 1ms));
}
