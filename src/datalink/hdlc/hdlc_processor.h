#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "datalink/hdlc/deframer.h"
#include "datalink/hdlc/hdlc_frame.h"
#include "datalink/hdlc/link_listener.h"
#include "foundation/scheduling/action.h"
#include "foundation/scheduling/timer.h"

class CHdlcFramer;

/// The receive side of a link: it takes the peer's frames apart, has the framer answer them, delivers the payloads
/// that are in sequence, and watches the peer for silence. It sleeps until its timer expires.
/// IVP thread only.
class CHdlcProcessor : public FCPeriodicAction {
public:
    /// Uses the channel until `Destroy`.
    CHdlcProcessor(LinkListener& channel, std::shared_ptr<CHdlcFramer> framer);

    /// The link has one keep-alive time-out from now to come up.
    void Start();
    void Destroy() override;
    bool Run() override;

    /// The payload of one data frame of the call.
    void OnReceivedData(std::span<const std::uint8_t> data);

    /// The silence after which a keep-alive counts as missed.
    void SetKeepAliveTimeout(std::chrono::seconds timeout);

    /// The silence after which the link is given up. It cannot end before the keep-alive time-out does.
    void SetInactiveTimeout(std::chrono::seconds timeout);

    /// The number after "Ch:" in the log.
    void SetChannel(int number) { deframer_.SetChannel(number); }

private:
    enum class State { AwaitingFirstLink, Connected, Lost };

    void OnReceiveFrame(const CHdlcFrame& frame);
    void OnReceiveUFrame(const CHdlcFrame& frame);
    void OnReceiveSFrame(const CHdlcFrame& frame);
    void OnReceiveIFrame(const CHdlcFrame& frame);
    void Answer(const CHdlcFrame& command, CHdlcFrame::ControlType response);

    void OnSilence();
    void Arm(std::chrono::seconds timeout);
    int Channel() const { return deframer_.Channel(); }

    LinkListener* channel_;
    const std::shared_ptr<CHdlcFramer> framer_;
    Deframer deframer_;

    State state_ = State::AwaitingFirstLink;
    bool keepAliveMissed_ = false;
    std::chrono::seconds keepAliveTimeout_{4};
    std::chrono::seconds inactiveTimeout_{10};

    FCTimer inactivityTimer_;
};
