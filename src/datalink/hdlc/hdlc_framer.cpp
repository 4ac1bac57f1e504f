#include "datalink/hdlc/hdlc_framer.h"

#include <algorithm>
#include <utility>

#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kModule = "DCOM-HDLC";

constexpr auto kResendTimeout = 1s;
constexpr auto kDefaultIdleTimeout = 10s;

constexpr auto kSetUpPeriod = 250ms;
constexpr auto kRecoveryPeriod = 8ms;
constexpr auto kEveryCycle = 0ms;

/// The peer decides how often its frames come out of turn.
LogThrottle outOfTurnLines;

const char* TypeName(CHdlcFrame::FrameType type) {
    if (type == CHdlcFrame::I_FRAME) return "I-Frame";
    return type == CHdlcFrame::S_FRAME ? "S-Frame" : "U-Frame";
}

SteadyClock::time_point InitializeResend() {
    FC_LOG(64, kModule, "InitializeResend - transmission timer restarted for 1 second !!!");
    return SteadyClock::now() + kResendTimeout;
}

}  // namespace

CHdlcFramer::CHdlcFramer(CPacketizer& packetizer, LinkListener& channel)
    : FCPeriodicAction("HDLCFramer", kEveryCycle),
      packetizer_(&packetizer),
      channel_(&channel),
      idleTimer_(0ms, [this](FCTimer&, bool) { OnIdleTimeout(); }) {}

void CHdlcFramer::Start() {
    started_ = true;
    connected_ = false;
    RestartSequences();
    FC_LOG(16, kModule, "Start - idleTimer set to 10 seconds !!!");
    SetIdleTimeout(kDefaultIdleTimeout);
    FC_LOG(16, kModule, "CHdlcFramer::Main(1): Attempting to establish communication mode");
    SendSabme();
    SetTimePeriod(kSetUpPeriod);
    ProcessNow();
}

void CHdlcFramer::Stop() {
    started_ = false;
    SetDisabled(true);
    OnDisconnected();
}

void CHdlcFramer::Destroy() {
    packetizer_ = nullptr;
    channel_ = nullptr;
    Stop();
    idleTimer_.Stop();
    FCPeriodicAction::Destroy();
}

bool CHdlcFramer::Run() {
    if (!started_) {
        SetDisabled(true);
        return true;
    }
    if (!connected_) {
        FC_LOG(64, kModule, "CHdlcFramer::Run - Attempting to establish communication mode");
        SendSabme();
    } else if (!recovery_ && unacknowledged_.size() < kWindow) {
        if (auto frame = Dequeue()) SendFrame(std::move(*frame));
    }
    if (pendingCommand_) ResendFrame(*pendingCommand_);
    if (!unacknowledged_.empty()) ResendFrame(unacknowledged_.front());

    const auto period = !connected_ ? kSetUpPeriod : recovery_ ? kRecoveryPeriod : kEveryCycle;
    if (period != GetTimePeriod()) SetTimePeriod(period);
    SleepIfIdle();
    return true;
}

int CHdlcFramer::Send(std::span<const std::uint8_t> payload) {
    if (IsToBeRemoved()) return -1;
    if (!CHdlcFrame::Fits(payload)) {
        // The peer would drop it at every resend, and nothing behind it could ever be delivered.
        FC_LOG(2, kModule, "CHdlcFramer::Send - payload of " << payload.size() << " octets does not fit a frame");
        return -1;
    }
    if (Enqueue({CHdlcFrame::COMMAND, payload})) return static_cast<int>(payload.size());
    FC_LOG(2, kModule, "CHdlcFramer::Send - queue full, deleting COMMAND I-frame !!!");
    return -1;
}

bool CHdlcFramer::SendFrame(CHdlcFrame frame) {
    if (frame.GetFrameType() == CHdlcFrame::I_FRAME) {
        frame.SetFrameSequence(CHdlcFrame::NextSequence(lastSent_));
        if (!SendNew(frame)) return false;
        lastSent_ = frame.GetFrameSequence();
        unacknowledged_.push_back({std::move(frame), InitializeResend()});
        return true;
    }
    if (frame.GetFrameType() == CHdlcFrame::U_FRAME && frame.GetAddressType() == CHdlcFrame::COMMAND) {
        if (pendingCommand_ || !SendNew(frame)) return false;
        pendingCommand_ = {std::move(frame), InitializeResend()};
        return true;
    }
    return SendNew(frame);
}

void CHdlcFramer::AckTransmittedFrame(std::uint8_t nr) {
    const auto newest = FindUnacknowledged(CHdlcFrame::PreviousSequence(nr));
    if (newest == unacknowledged_.end()) return;
    unacknowledged_.erase(unacknowledged_.begin(), newest + 1);
    if (unacknowledged_.empty() && recovery_) {
        FC_LOG(32, kModule, "CHdlcFramer: finished recovery");
        recovery_ = false;
    }
}

bool CHdlcFramer::AckReceivedFrame(std::uint8_t ns) {
    const auto expected = CHdlcFrame::NextSequence(lastReceived_);
    if (ns == expected) {
        lastReceived_ = ns;
    } else {
        FC_LOG_THROTTLED(outOfTurnLines, 16, kModule,
                         "Send AckReceivedFrame() FAILURE!! i_expected=" << +expected << " i_sequence=" << +ns);
    }
    SendFrame({CHdlcFrame::S_FRAME, CHdlcFrame::RESPONSE, ns == expected ? CHdlcFrame::S_RR : CHdlcFrame::S_REJ});
    return ns == expected;
}

void CHdlcFramer::RetransmitFrame(std::uint8_t ns) {
    FC_LOG(64, kModule, "Asked to retransmit " << +ns);
    const auto outstanding = FindUnacknowledged(ns);
    if (outstanding == unacknowledged_.end()) return;
    FC_LOG(64, kModule, "\tResending Sequence: " << +ns);
    outstanding->resendAt = SteadyClock::now();
    ResendFrame(*outstanding);
}

void CHdlcFramer::AckUnnumberedFrame() {
    if (!pendingCommand_) return;
    pendingCommand_.reset();
    FC_LOG(32, kModule, "CHdlcFramer: set to extended asynchronous balanced mode");
    OnConnected();
}

void CHdlcFramer::OnReset() {
    FC_LOG(16, kModule, "CHdlcFramer: Reset");
    std::unique_lock lock{mutex_};
    const auto requeued = std::min(unacknowledged_.size(), kQueueCapacity - newFrames_.size());
    for (std::size_t i = 0; i < requeued; ++i) {
        newFrames_.push_front(std::move(unacknowledged_.back().frame));
        unacknowledged_.pop_back();
    }
    lock.unlock();

    for (; !unacknowledged_.empty(); unacknowledged_.pop_back()) {
        FC_LOG(2, kModule, "CHdlcFramer::OnReset( ) - queue is full, deleting I-frame !!!");
    }
    if (requeued > 0) FC_LOG(16, kModule, "CHdlcFramer::OnReset( ) requeued " << requeued << " frames.");
    RestartSequences();
    ProcessNow();
}

void CHdlcFramer::OnConnected() {
    FC_LOG(16, kModule, "CHdlcFramer: Connected");
    if (connected_) return;
    SetTimePeriod(kEveryCycle);
    connected_ = true;
    Raise(&LinkListener::OnConnected);
}

void CHdlcFramer::OnDisconnected() {
    if (!connected_) return;
    OnFullReset();
    FC_LOG(16, kModule, "CHdlcFramer: OnDisconnected");
    connected_ = false;
    Raise(&LinkListener::OnDisconnected);
}

void CHdlcFramer::OnConnectionTimeout() {
    FC_LOG(2, kModule, "CHdlcFramer::OnConnectionTimeout !!!");
    connected_ = false;
    Raise(&LinkListener::OnConnectionTimeout);
}

void CHdlcFramer::OnKeepAliveMissed() {
    if (!connected_) return;
    FC_LOG(32, kModule, "CHdlcFramer: OnKeepAliveMissed");
    Raise(&LinkListener::OnKeepAliveMissed);
}

void CHdlcFramer::OnKeepAliveRecovered() {
    if (!connected_) return;
    FC_LOG(32, kModule, "CHdlcFramer: OnKeepAliveRecovered");
    Raise(&LinkListener::OnKeepAliveRecovered);
}

// While a frame waits for its acknowledgement the framer stays awake, to notice when it is due again.
void CHdlcFramer::SleepIfIdle() {
    if (!connected_ || !unacknowledged_.empty()) return;
    const std::lock_guard lock{mutex_};
    if (newFrames_.empty()) SetDisabled(true);
}

bool CHdlcFramer::Enqueue(CHdlcFrame frame) {
    const std::lock_guard lock{mutex_};
    ProcessNow();
    if (newFrames_.size() == kQueueCapacity) return false;
    newFrames_.push_back(std::move(frame));
    return true;
}

std::optional<CHdlcFrame> CHdlcFramer::Dequeue() {
    const std::lock_guard lock{mutex_};
    if (newFrames_.empty()) return std::nullopt;
    auto frame = std::move(newFrames_.front());
    newFrames_.pop_front();
    return frame;
}

void CHdlcFramer::OnIdleTimeout() {
    if (Enqueue({CHdlcFrame::S_FRAME, CHdlcFrame::COMMAND, CHdlcFrame::S_RR})) return;
    FC_LOG(64, kModule, "CHdlcFramer::OnIdleTimeout - queue full, no posting COMMAND S-frame !!!");
}

void CHdlcFramer::SendSabme() {
    CHdlcFrame sabme{CHdlcFrame::U_FRAME, CHdlcFrame::COMMAND, CHdlcFrame::U_SABME};
    sabme.SetPollFinal(true);
    SendFrame(std::move(sabme));
}

bool CHdlcFramer::SendNew(CHdlcFrame& frame) {
    const bool sent = Transmit(frame);
    const char* type = TypeName(frame.GetFrameType());
    FC_LOG(128, kModule, "CHdlcFramer: sending " << type << ": " << frame.Dump());
    frame.Print();
    if (!sent) FC_LOG(2, kModule, "CHdlcFramer: Failed to transmit " << type);
    return sent;
}

// A frame that cannot be written stays due, and is tried again in the next run.
void CHdlcFramer::ResendFrame(Outstanding& outstanding) {
    if (SteadyClock::now() < outstanding.resendAt) return;
    FC_LOG(64, kModule, "An HDLC Frame had a timeout ");
    if (outstanding.frame.GetFrameType() == CHdlcFrame::I_FRAME && !recovery_) {
        recovery_ = true;
        FC_LOG(32, kModule, "CHdlcFramer: entering recovery");
    }
    if (Transmit(outstanding.frame)) outstanding.resendAt = InitializeResend();
    outstanding.frame.Print();
}

bool CHdlcFramer::Transmit(CHdlcFrame& frame) {
    frame.SetAcknowledgeSequence(CHdlcFrame::NextSequence(lastReceived_));
    const auto image = frame.GetData();
    if (!packetizer_ || packetizer_->Send(image) != static_cast<int>(image.size())) return false;
    idleTimer_.Reset();
    return true;
}

std::deque<CHdlcFramer::Outstanding>::iterator CHdlcFramer::FindUnacknowledged(std::uint8_t ns) {
    return std::find_if(unacknowledged_.begin(), unacknowledged_.end(),
                        [ns](const Outstanding& outstanding) { return outstanding.frame.GetFrameSequence() == ns; });
}

void CHdlcFramer::OnFullReset() {
    FC_LOG(16, kModule, "OnFullReset");
    unacknowledged_.clear();
    RestartSequences();
    const std::lock_guard lock{mutex_};
    newFrames_.clear();
}

void CHdlcFramer::RestartSequences() {
    pendingCommand_.reset();
    lastReceived_ = lastSent_ = CHdlcFrame::kLastSequence;
    recovery_ = false;
}

void CHdlcFramer::Raise(void (LinkListener::*event)()) {
    if (channel_) (channel_->*event)();
}
