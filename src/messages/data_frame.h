#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>

#include "messages/message.h"
#include "presence/types/ivp_address.h"

/// One session message as it travels in a data call: the source and the destination, each a big-endian address, and
/// then the encoded message. It is a vector of those bytes.
///
/// Frames are counted by command in one table for the whole process. Any thread.
class IVP_DataFrame : public vsPayloadContainer {
public:
    /// Where the message starts.
    static constexpr std::size_t kAddressesSize = 16;

    /// A frame to send. Counts the message as sent.
    IVP_DataFrame(const IVPAddress& source, const IVPAddress& destination, const CVsMessage& message);

    /// A copy of received bytes.
    explicit IVP_DataFrame(std::span<const std::uint8_t> bytes) : vsPayloadContainer(bytes.begin(), bytes.end()) {}

    /// False for received bytes that end before the message starts. The addresses of such a frame mean nothing.
    bool HasAddresses() const { return size() >= kAddressesSize; }
    IVPAddress Source() const;
    IVPAddress Destination() const;
    std::span<const std::uint8_t> Message() const;

    /// Counts a received frame of `frameSize` bytes, addresses included.
    void MarkAsReceived(CVsMessage::Command command, std::size_t frameSize) const;

    /// Writes the counts as pretty JSON. "In" is what went into the link, "Out" what came out of it.
    static void PrintMessagingStatistics(std::ostream& out);

    /// Writes the same to the log.
    static void PrintMessagingStatistics();
};
