#pragma once

#include <cstdint>
#include <span>
#include <string>

/// The byte sink under a link: it carries each frame to the peer at most once, and may lose it.
/// IVP thread only.
class CPacketizer {
public:
    virtual ~CPacketizer() = default;

    /// What the two texts mean is up to the packetizer.
    virtual bool Open(const std::string& /*user*/, const std::string& /*remote*/) { return true; }
    virtual void Close() {}

    /// Returns the number of bytes written, or -1. Anything but all of them is a failure.
    virtual int Send(std::span<const std::uint8_t> bytes);
};
