#include "calls/managed_socket.h"

#include <limits>

#include "foundation/log.h"
#include "foundation/system/socket.h"
#include "ivp/endpoint.h"
#include "ivp/transport/socket_actions.h"

namespace {

constexpr char kModule[] = "General";
/// DSCP AF41.
constexpr int kTypeOfService = 0x88;

void Configure(FCSock& socket) {
    FC_LOG(32, kModule, "IVPManager Set socket TOS byte to " << std::hex << kTypeOfService);
    if (setsockopt(socket.GetDescriptor(), IPPROTO_IP, IP_TOS, &kTypeOfService, sizeof kTypeOfService) != 0) {
        FC_LOG(2, kModule, "setsockopt setting TOS error");
    }
    if (!socket.SetNonBlocking()) {
        FC_LOG(4, kModule, "IVPManager: fcntl F_SETFL ERROR: Failed to set socket in NON-blocking mode");
    }
}

/// Makes and registers the action unless it exists. False when the scheduler takes no more.
template <class Action>
bool Provide(std::shared_ptr<Action>& action, const std::shared_ptr<IvpEndpoint>& endpoint, const FCSock& socket) {
    if (action) return true;
    action = std::make_shared<Action>(endpoint);
    action->ResetSocket(socket);
    if (!action->Init()) action.reset();
    return action != nullptr;
}

}  // namespace

ManagedSocket::ManagedSocket(std::shared_ptr<IvpEndpoint> endpoint) : endpoint_(std::move(endpoint)) {}

ManagedSocket::~ManagedSocket() {
    if (receiver_) receiver_->Destroy();
    if (transmitter_) transmitter_->Destroy();
    Release();
}

void ManagedSocket::SetPort(std::uint16_t port) {
    const std::lock_guard lock{mutex_};
    port_ = port;
}

std::uint16_t ManagedSocket::Port() const {
    const std::lock_guard lock{mutex_};
    return port_;
}

bool ManagedSocket::Reopen() {
    const std::lock_guard lock{mutex_};
    return Open(4);
}

bool ManagedSocket::OpenAndServe() {
    const std::lock_guard lock{mutex_};
    while (!Open(2)) {
        if (port_ == std::numeric_limits<std::uint16_t>::max()) return false;
        ++port_;
    }
    port_ = socket_->GetLocalPort();
    if (!Provide(receiver_, endpoint_, *socket_) || !Provide(transmitter_, endpoint_, *socket_)) return false;
    SetServed(true);
    return true;
}

void ManagedSocket::StopServing() {
    const std::lock_guard lock{mutex_};
    SetServed(false);
}

void ManagedSocket::Close() {
    const std::lock_guard lock{mutex_};
    if (!socket_) return;
    SetServed(false);
    FC_LOG(4, kModule, "StopSocketCommunication() Closing port " << port_ << " for incoming connections");
    Release();
}

bool ManagedSocket::Open(unsigned failureLogLevel) {
    Release();
    auto socket = std::make_unique<FCSock>();
    if (!socket->Open(true)) return false;
    if (!socket->Listen(port_)) {
        FC_LOG(failureLogLevel, kModule, "IVPManager: Failed to listen for incoming connections on " << port_);
        return false;
    }
    FC_LOG(4, kModule, "IVPManager: Listening for incoming connections on " << socket->GetLocalPort());
    Configure(*socket);
    socket_ = std::move(socket);
    if (receiver_) receiver_->ResetSocket(*socket_);
    if (transmitter_) transmitter_->ResetSocket(*socket_);
    return true;
}

void ManagedSocket::Release() {
    // First, or a sender might write to whatever is given the descriptor next.
    ivp_config_receiver(endpoint_->receiver, SharedSocket::kDetached);
    ivp_config_transmitter(endpoint_->transmitter, SharedSocket::kDetached);
    socket_.reset();
}

void ManagedSocket::SetServed(bool served) {
    if (receiver_) receiver_->SetDisabled(!served);
    if (transmitter_) transmitter_->SetDisabled(!served);
}
