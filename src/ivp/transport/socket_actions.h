#pragma once

// The scheduler actions that serve an endpoint's socket in every cycle: first the receiver, then the transmitter.
// `ResetSocket` is for any thread; the socket is borrowed until the receiver or transmitter is given another, or none.

#include <memory>

#include "foundation/scheduling/action.h"

class FCSock;
struct IvpEndpoint;
struct ivp_rx;
struct ivp_tx;

/// Its end is also that of the endpoint's calls.
class IVPReceiverAction : public FCAction {
public:
    explicit IVPReceiverAction(std::shared_ptr<IvpEndpoint> endpoint);
    ~IVPReceiverAction() override;

    /// Registers the action, enabled.
    bool Init() { return Register(true); }
    bool Run() override;
    void ResetSocket(const FCSock& socket);
    ivp_rx& Receiver();

private:
    const std::shared_ptr<IvpEndpoint> endpoint_;
};

class IVPTransmitterAction : public FCAction {
public:
    explicit IVPTransmitterAction(std::shared_ptr<IvpEndpoint> endpoint);

    /// Registers the action, enabled.
    bool Init() { return Register(true); }
    bool Run() override;
    void ResetSocket(const FCSock& socket);
    ivp_tx& Transmitter();

private:
    const std::shared_ptr<IvpEndpoint> endpoint_;
};
