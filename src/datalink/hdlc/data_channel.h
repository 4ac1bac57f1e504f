#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "datalink/hdlc/link_listener.h"
#include "datalink/hdlc/packetizer.h"

/// The transport under a data connection: it carries payloads down to its packetizer, and relays what it hears to the
/// connection. This base carries nothing; CHdlcChannel is the real one.
///
/// `Send` may be called on any thread, everything else on the IVP thread only.
class CDataChannel : public LinkListener {
public:
    /// The connection owns the channel. It is kept alive through each event, so a hook may remove it.
    explicit CDataChannel(std::weak_ptr<LinkListener> connection);

    virtual bool Create();

    /// Cuts the ties to everything outside, after which the channel may be destroyed on any thread.
    virtual void PrepareDestruction() {}
    virtual void Destroy();

    /// The two texts are for the packetizer.
    virtual bool Open(const std::string& user, const std::string& remote);
    virtual void Close();

    virtual void SetNetworkTimeout(std::chrono::seconds timeout);
    virtual void SetKeepAliveTime(std::chrono::seconds interval);

    /// Returns the number of bytes accepted, or -1.
    virtual int Send(std::span<const std::uint8_t> /*payload*/) { return 0; }

    void OnConnected() override { Relay(&LinkListener::OnConnected); }
    void OnDisconnected() override { Relay(&LinkListener::OnDisconnected); }
    void OnConnectionTimeout() override { Relay(&LinkListener::OnConnectionTimeout); }
    void OnKeepAliveMissed() override { Relay(&LinkListener::OnKeepAliveMissed); }
    void OnKeepAliveRecovered() override { Relay(&LinkListener::OnKeepAliveRecovered); }
    void OnReset() override { Relay(&LinkListener::OnReset); }
    void OnReceive(std::span<const std::uint8_t> payload) override;

protected:
    virtual std::unique_ptr<CPacketizer> CreatePacketizer();

    /// Null until `Create`.
    CPacketizer* Packetizer() const { return packetizer_.get(); }

private:
    void Relay(void (LinkListener::*event)());

    std::unique_ptr<CPacketizer> packetizer_;
    std::weak_ptr<LinkListener> connection_;
};
