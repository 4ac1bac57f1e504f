#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "datalink/hdlc/hdlc_frame.h"

/// Splits the byte stream of one data call into HDLC frames. Frames that are too short, too long or badly stuffed are
/// logged and dropped. The FCS is not verified, so that a peer which sends a wrong one keeps working.
/// IVP thread only.
class Deframer {
public:
    using FrameHandler = std::function<void(const CHdlcFrame&)>;

    explicit Deframer(FrameHandler onFrame);

    /// Takes any slice of the stream; a frame may span several calls.
    void Feed(std::span<const std::uint8_t> bytes);

    /// Forgets the frame that is being collected.
    void Reset() { state_ = State::Hunt; }

    /// The number after "Ch:" in the log.
    int Channel() const { return channel_; }
    void SetChannel(int channel) { channel_ = channel; }

private:
    enum class State { Hunt, Copy, Escape };

    void Hunt(std::uint8_t octet);
    void Copy(std::uint8_t octet);
    void Unescape(std::uint8_t octet);
    void Store(std::uint8_t octet);
    void Complete();

    FrameHandler onFrame_;
    State state_ = State::Hunt;
    std::vector<std::uint8_t> octets_;
    int channel_ = 0;
};
