#include "datalink/hdlc/deframer.h"

#include <utility>

#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"

namespace {

constexpr const char* kModule = "DCOM-HDLC";

/// Address, control and FCS of a U-frame. Fewer octets between two flags are noise between frames.
constexpr std::size_t kShortestFrame = 4;

// The peer's bytes decide how often these are written.
LogThrottle badEscapeLines;
LogThrottle oversizeLines;
LogThrottle lostSyncLines;
LogThrottle shortFrameLines;

}  // namespace

Deframer::Deframer(FrameHandler onFrame) : onFrame_(std::move(onFrame)) {}

void Deframer::Feed(std::span<const std::uint8_t> bytes) {
    for (const auto octet : bytes) {
        if (state_ == State::Hunt) {
            Hunt(octet);
        } else if (state_ == State::Copy) {
            Copy(octet);
        } else {
            Unescape(octet);
        }
    }
}

void Deframer::Hunt(std::uint8_t octet) {
    octets_.clear();
    state_ = octet == CHdlcFrame::kFlag ? State::Copy : State::Hunt;
}

void Deframer::Copy(std::uint8_t octet) {
    if (octet == CHdlcFrame::kEscape) {
        state_ = State::Escape;
    } else if (octet == CHdlcFrame::kFlag) {
        Complete();
    } else {
        Store(octet);
    }
}

void Deframer::Unescape(std::uint8_t octet) {
    const std::uint8_t plain = octet ^ CHdlcFrame::kEscapeMask;
    if (plain == CHdlcFrame::kFlag || plain == CHdlcFrame::kEscape) {
        Store(plain);
        return;
    }
    FC_LOG_THROTTLED(badEscapeLines, 16, kModule,
                     "CHdlcProcessor::Copy Bad escape sequence. Received: "
                         << int{octet} << ". Expecting 0x7D or 0x7E Ch:" << channel_);
    // Nothing else would notice the damage. The frame stays unacknowledged, so the peer sends it again.
    Hunt(octet);
}

void Deframer::Store(std::uint8_t octet) {
    state_ = State::Copy;
    octets_.push_back(octet);
    if (octets_.size() < CHdlcFrame::kMaxImageSize) return;
    FC_LOG_THROTTLED(oversizeLines, 2, kModule,
                     "CHdlcProcessor::Main(): warning - maximum frame size reached Ch:" << channel_);
    state_ = State::Hunt;
}

void Deframer::Complete() {
    if (octets_.size() < kShortestFrame) {
        FC_LOG_THROTTLED(lostSyncLines, 16, kModule,
                         "CHdlcProcessor::Main(): warning - lost synchronisation Ch:" << channel_);
        octets_.clear();  // The flag just seen opens the next frame.
        return;
    }
    state_ = State::Hunt;
    if (const auto frame = CHdlcFrame::Parse(octets_)) {
        onFrame_(*frame);
    } else {
        FC_LOG_THROTTLED(shortFrameLines, 16, kModule,
                         "CHdlcProcessor: dropped a frame that is too short for its type Ch:" << channel_);
    }
}
