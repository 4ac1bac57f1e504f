#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <span>

#include "ivp/transport/peer_address.h"

/// A borrowed UDP descriptor that can be withdrawn while other threads use it. Any thread; using it never waits.
class SharedSocket {
public:
    static constexpr int kDetached = -1;

    /// Once this returns, no thread is using the earlier descriptor, which may then be closed.
    void Attach(int descriptor);

    /// Both return the bytes moved, or -1 with `errno` set.
    ssize_t Send(std::span<const std::uint8_t> datagram, const PeerAddress& peer);
    ssize_t Receive(std::span<std::uint8_t> buffer, PeerAddress& source);

private:
    template <class Call>
    ssize_t Use(Call call);

    std::atomic<int> descriptor_{kDetached};
    std::atomic<int> users_{0};
};
