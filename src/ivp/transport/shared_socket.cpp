#include "ivp/transport/shared_socket.h"

#include <sys/socket.h>

#include <cerrno>
#include <thread>

void SharedSocket::Attach(int descriptor) {
    descriptor_ = kDetached;
    while (users_ != 0) std::this_thread::yield();
    descriptor_ = descriptor;
}

template <class Call>
ssize_t SharedSocket::Use(Call call) {
    ssize_t result = -1;
    errno = EBADF;
    // Looking first keeps a stream of latecomers from holding up `Attach`.
    if (descriptor_ == kDetached) return result;
    ++users_;
    if (const int descriptor = descriptor_; descriptor != kDetached) {
        do {
            result = call(descriptor);
        } while (result < 0 && errno == EINTR);
    }
    --users_;
    return result;
}

ssize_t SharedSocket::Send(std::span<const std::uint8_t> datagram, const PeerAddress& peer) {
    return Use([&](int descriptor) {
        return sendto(descriptor, datagram.data(), datagram.size(), MSG_DONTWAIT, peer.Raw(), peer.Size());
    });
}

ssize_t SharedSocket::Receive(std::span<std::uint8_t> buffer, PeerAddress& source) {
    return Use([&](int descriptor) {
        socklen_t room = sizeof(sockaddr_in6);
        return recvfrom(descriptor, buffer.data(), buffer.size(), MSG_DONTWAIT, source.Raw(), &room);
    });
}
