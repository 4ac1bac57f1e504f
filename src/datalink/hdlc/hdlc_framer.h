#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>

#include "datalink/hdlc/hdlc_frame.h"
#include "datalink/hdlc/link_listener.h"
#include "datalink/hdlc/packetizer.h"
#include "foundation/clock.h"
#include "foundation/scheduling/action.h"
#include "foundation/scheduling/timer.h"

/// The send side of a link: it sets the link up, numbers the queued payloads and sends one per cycle within the window,
/// resends what stays unacknowledged, and fills silence with keep-alives. It sleeps when it has nothing to do.
///
/// `Send` may be called on any thread, everything else on the IVP thread only.
class CHdlcFramer : public FCPeriodicAction {
public:
    static constexpr std::size_t kQueueCapacity = 1024;
    static constexpr std::size_t kWindow = 32;

    /// Uses both until `Destroy`.
    CHdlcFramer(CPacketizer& packetizer, LinkListener& channel);

    /// Sends the first SABME.
    void Start();

    /// A link that is up is disconnected, and loses whatever it has not delivered.
    void Stop();
    void Destroy() override;
    bool Run() override;

    /// Queues a copy of the payload and returns its length; -1 when the queue is full or no frame can carry it.
    int Send(std::span<const std::uint8_t> payload);

    /// A keep-alive goes out when nothing else has for this long.
    void SetIdleTimeout(std::chrono::seconds timeout) { idleTimer_.SetInterval(timeout); }

    bool IsStarted() const { return started_; }
    bool IsConnected() const { return connected_; }

    // For the processor, from here on.

    /// Sends at once, past the queue and the window.
    bool SendFrame(CHdlcFrame frame);

    /// The peer expects `nr` next, and so has every frame before it.
    void AckTransmittedFrame(std::uint8_t nr);

    /// Answers an I-frame with RR or REJ, and returns whether it was the next in sequence.
    bool AckReceivedFrame(std::uint8_t ns);
    void RetransmitFrame(std::uint8_t ns);
    void AckUnnumberedFrame();

    /// The peer has restarted the link: unacknowledged frames are queued again, to be numbered from 0.
    void OnReset();
    void OnConnected();
    void OnDisconnected();
    void OnConnectionTimeout();
    void OnKeepAliveMissed();
    void OnKeepAliveRecovered();

private:
    struct Outstanding {
        CHdlcFrame frame;
        SteadyClock::time_point resendAt;
    };

    void ProcessNow() { SetDisabled(false); }
    void SleepIfIdle();
    bool Enqueue(CHdlcFrame frame);
    std::optional<CHdlcFrame> Dequeue();
    void OnIdleTimeout();

    void SendSabme();
    bool SendNew(CHdlcFrame& frame);
    void ResendFrame(Outstanding& outstanding);
    bool Transmit(CHdlcFrame& frame);
    std::deque<Outstanding>::iterator FindUnacknowledged(std::uint8_t ns);

    void OnFullReset();
    void RestartSequences();
    void Raise(void (LinkListener::*event)());

    CPacketizer* packetizer_;
    LinkListener* channel_;

    /// Guards the queue, and makes going to sleep one step with finding it empty.
    std::mutex mutex_;
    std::deque<CHdlcFrame> newFrames_;

    std::deque<Outstanding> unacknowledged_;     ///< I-frames, oldest first.
    std::optional<Outstanding> pendingCommand_;  ///< The SABME that waits for its UA.

    bool started_ = false;
    bool connected_ = false;
    bool recovery_ = false;  ///< From a resend until all is acknowledged; no new frame leaves meanwhile.
    std::uint8_t lastReceived_ = CHdlcFrame::kLastSequence;
    std::uint8_t lastSent_ = CHdlcFrame::kLastSequence;

    FCTimer idleTimer_;
};
