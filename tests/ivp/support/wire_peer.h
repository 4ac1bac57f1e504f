#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/system/socket.h"
#include "ivp/full_frame.h"

/// The bytes of a full frame, with its elements or data given in hexadecimal.
ByteVector FullFrameBytes(const FullFrameHeader& header, std::string_view bodyHex = {});

/// One text element, in hexadecimal.
std::string TextElementHex(std::uint8_t code, std::string_view text);

/// The elements of a NEW for 20 ms packets of PCM at 48 kHz, in hexadecimal.
std::string NewElementsHex(std::string_view key, std::string_view username = "caller");

/// A bare UDP socket on loopback, with which a test plays a peer datagram by datagram.
class WirePeer {
public:
    WirePeer();

    std::uint16_t Port() const { return socket_.GetLocalPort(); }
    void Send(std::uint16_t port, ByteSpan datagram);

    /// All that has arrived since the last call.
    std::vector<ByteVector> Take();

private:
    FCSock socket_;
};
