#include "calls/media_settings.h"

#include "media/codecs/codec_table.h"

namespace {

/// Offered in call set-up, though the codec table has no row for it.
constexpr std::uint16_t kCodecFamilyWithoutCodec = 0x04;
constexpr std::int64_t kG722FrameMs = 5;
constexpr std::int64_t kSpeexFrameMs = 20;
constexpr std::int64_t kOpusSamplesPerMs = 48;

}  // namespace

std::optional<std::chrono::milliseconds> PacketDuration(std::uint16_t codecFamily, std::uint16_t framesPerPacket,
                                                        std::uint16_t frameTime, IVPConnectionType type) {
    const std::chrono::milliseconds oneMsEach{framesPerPacket};
    switch (codecFamily) {
        case kCodecFamilyWithoutCodec:
        case kCodecFamilyPcm:
        case kCodecFamilyWavPack:
            return oneMsEach;
        case kCodecFamilyG722:
            return type == IVPConnectionType::Matrix ? oneMsEach : oneMsEach * kG722FrameMs;
        case kCodecFamilySpeex:
            return oneMsEach * kSpeexFrameMs;
        case kCodecFamilyOpus:
            return oneMsEach * frameTime / kOpusSamplesPerMs;
        default:
            return std::nullopt;
    }
}
