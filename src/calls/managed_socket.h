#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

class FCSock;
class IVPReceiverAction;
class IVPTransmitterAction;
struct IvpEndpoint;

/// The UDP socket of an endpoint, with the two scheduler actions that serve it. Any thread, also while the IVP thread
/// and audio threads use the socket.
class ManagedSocket {
public:
    explicit ManagedSocket(std::shared_ptr<IvpEndpoint> endpoint);
    ~ManagedSocket();

    void SetPort(std::uint16_t port);
    std::uint16_t Port() const;

    /// Replaces the socket by a new one on the same port. Whether it is served stays as it was.
    bool Reopen();
    /// Replaces the socket by one on the first free port from that one upwards, and serves it.
    bool OpenAndServe();
    void StopServing();
    void Close();

private:
    bool Open(unsigned failureLogLevel);
    void Release();
    void SetServed(bool served);

    const std::shared_ptr<IvpEndpoint> endpoint_;

    mutable std::mutex mutex_;  ///< Guards the rest. The socket's users never take it.
    std::uint16_t port_ = 0;
    std::unique_ptr<FCSock> socket_;
    std::shared_ptr<IVPReceiverAction> receiver_;
    std::shared_ptr<IVPTransmitterAction> transmitter_;
};
