#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "datalink/hdlc/data_channel.h"

class CHdlcFramer;
class CHdlcProcessor;

/// The channel that runs an HDLC link: it delivers payloads once and in order over a packetizer that may lose them.
/// A subclass brings the packetizer, and feeds what the peer sends to `OnReceivedData`. Threads: as CDataChannel.
class CHdlcChannel : public CDataChannel {
public:
    using CDataChannel::CDataChannel;
    ~CHdlcChannel() override;

    bool Create() override;

    /// Closes the link and takes it off the scheduler, for good.
    void PrepareDestruction() override;
    void Destroy() override;

    /// Starts to set the link up.
    bool Open(const std::string& user, const std::string& remote) override;

    /// Stops sending. A link that is up reports its disconnection.
    void Close() override;

    void SetNetworkTimeout(std::chrono::seconds timeout) override;
    void SetKeepAliveTime(std::chrono::seconds interval) override;
    int Send(std::span<const std::uint8_t> payload) override;

    /// The link gets over a restart by the peer on its own.
    void OnReset() override {}

    /// Takes any slice of what the peer's packetizer wrote.
    void OnReceivedData(std::span<const std::uint8_t> data);

    /// The number after "Ch:" in the log.
    void SetChannel(int number);

private:
    bool IsLive() const { return framer_ && !retired_; }

    // Shared with the scheduler. They outlast PrepareDestruction, because another thread may still be in Send.
    std::shared_ptr<CHdlcFramer> framer_;
    std::shared_ptr<CHdlcProcessor> processor_;
    bool retired_ = false;
};
