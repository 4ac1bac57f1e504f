/*
 * Builds full frames and text elements from hexadecimal and gives a test a UDP socket on loopback
 * to trade them with the code under test. Element strings go into a frame's body, and the finished
 * bytes go out through Send.
 */
#include "ivp/support/wire_peer.h"

#include <stdexcept>

#include "support/hex.h"

ByteVector FullFrameBytes(const FullFrameHeader& header, std::string_view bodyHex) {
    ByteVector bytes;
    ByteWriter::Appending(bytes).Bytes(header.ToFrame()->Datagram()).Bytes(FromHex(bodyHex));
    return bytes;
}

std::string TextElementHex(std::uint8_t code, std::string_view text) {
    // The length is a single byte, so `text` must stay within 255 bytes. Code 6 with "caller"
    // gives 06 06 63616c6c6572.
    return Hex(ByteVector{code, static_cast<std::uint8_t>(text.size())}) + Hex(AsBytes(text));
}

std::string NewElementsHex(std::string_view key, std::string_view username) {
    return "090400000040 290280bb 1d06600030001400" + TextElementHex(6, username) + TextElementHex(44, key);
}

WirePeer::WirePeer() {
    if (!socket_.Open(true) || !socket_.Listen(0)) throw std::runtime_error{"No socket"};
}

void WirePeer::Send(std::uint16_t port, ByteSpan datagram) {
    if (socket_.SendTo(datagram, MakeIpv4Endpoint(htonl(INADDR_LOOPBACK), port)) < 0) {
        throw std::runtime_error{"Cannot send"};
    }
}

std::vector<ByteVector> WirePeer::Take() {
    std::vector<ByteVector> datagrams;
    std::array<std::uint8_t, kFrameCapacity> buffer;
    sockaddr_in source{};
    // A negative size ends the loop, so a datagram of size 0 is still collected, as an empty
    // vector.
    for (int size = 0; (size = socket_.RecvFrom(buffer, source)) >= 0;) {
        datagrams.emplace_back(buffer.begin(), buffer.begin() + size);
    }
    return datagrams;
}
