#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "datalink/data_endpoint.h"
#include "datalink/hdlc/data_channel.h"

/// A channel without a link: it keeps what is sent, and a test raises its events by hand.
class FakeChannel : public CDataChannel {
public:
    using Message = std::vector<std::uint8_t>;
    using CDataChannel::CDataChannel;

    int Send(std::span<const std::uint8_t> payload) override {
        if (room == 0) {
            ++refused;
            return -1;
        }
        --room;
        sent_.emplace_back(payload.begin(), payload.end());
        return static_cast<int>(payload.size());
    }

    /// How many more messages it takes before it refuses, as a full queue does.
    int room = std::numeric_limits<int>::max();
    int refused = 0;

    /// What was sent since the last call, oldest first.
    std::vector<Message> TakeSent() { return std::exchange(sent_, {}); }

private:
    std::vector<Message> sent_;
};

/// Adds a connection of the given protocol to the endpoint, with no call and over a FakeChannel. The channel lives
/// until the connection is removed; its `OnReceive` plays the peer.
template <class Connection>
FakeChannel& AddOverFakeChannel(CDataEndPoint& endpoint, DataToken token) {
    struct Faked : Connection {
        using Connection::Connection;
        std::unique_ptr<CDataChannel> CreateChannel() override {
            return std::make_unique<FakeChannel>(this->weak_from_this());
        }
    };
    const auto connection = std::make_shared<Faked>(endpoint, token, nullptr);
    connection->Create();
    endpoint.AddConnection(connection);
    return static_cast<FakeChannel&>(*connection->GetChannel());
}
