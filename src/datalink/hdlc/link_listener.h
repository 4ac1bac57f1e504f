#pragma once

#include <cstdint>
#include <span>

/// Hears what happens on a link. Every call is made on the IVP thread.
class LinkListener {
public:
    virtual ~LinkListener() = default;

    virtual void OnConnected() = 0;

    /// The link was up and is no longer.
    virtual void OnDisconnected() = 0;

    /// The peer never answered the set-up.
    virtual void OnConnectionTimeout() = 0;

    virtual void OnKeepAliveMissed() = 0;

    /// The first frame after a miss has arrived.
    virtual void OnKeepAliveRecovered() = 0;

    /// The peer has restarted the link.
    virtual void OnReset() = 0;

    /// The next payload of the peer, lent for the call.
    virtual void OnReceive(std::span<const std::uint8_t> payload) = 0;
};
