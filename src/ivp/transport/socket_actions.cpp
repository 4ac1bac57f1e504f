#include "ivp/transport/socket_actions.h"

#include "foundation/system/socket.h"
#include "ivp/endpoint.h"

namespace {

constexpr int kReceiverOrder = 5;
constexpr int kTransmitterOrder = 6;

}  // namespace

IVPReceiverAction::IVPReceiverAction(std::shared_ptr<IvpEndpoint> endpoint)
    : FCAction("IVPReceiver", Priority::High, kReceiverOrder), endpoint_(std::move(endpoint)) {}

IVPReceiverAction::~IVPReceiverAction() {
    ivp_receiver_destroy(Receiver());
}

bool IVPReceiverAction::Run() {
    ivp_receiver_read_socket(Receiver());
    return true;
}

void IVPReceiverAction::ResetSocket(const FCSock& socket) {
    ivp_config_receiver(Receiver(), socket.GetDescriptor());
}

ivp_rx& IVPReceiverAction::Receiver() {
    return endpoint_->receiver;
}

IVPTransmitterAction::IVPTransmitterAction(std::shared_ptr<IvpEndpoint> endpoint)
    : FCAction("IVPTransmitter", Priority::High, kTransmitterOrder), endpoint_(std::move(endpoint)) {}

bool IVPTransmitterAction::Run() {
    ivp_transmitter_send_packets(Transmitter());
    return true;
}

void IVPTransmitterAction::ResetSocket(const FCSock& socket) {
    ivp_config_transmitter(Transmitter(), socket.GetDescriptor());
}

ivp_tx& IVPTransmitterAction::Transmitter() {
    return endpoint_->transmitter;
}
