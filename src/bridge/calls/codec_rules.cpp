/*
 * Turns a codec family, a sampling rate and a packet length into the framing fields of a call. A
 * table gives, for each codec, the rates it accepts and a function that picks the length and size
 * of one frame. ApplyCodecRules finds the row, checks and stores the rate, and only then calls
 * that function, because some of the functions read the stored rate. The chosen frame is last
 * turned into samples per frame and frames per packet.
 */
#include "bridge/calls/codec_rules.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "bridge/bridge_log.h"
#include "client/settings/media_options.h"
#include "media/codecs/speex_codec.h"

namespace {

constexpr const char* kPrefix = "IClientIvpManager::MakeCall() ";

/// One codec frame.
struct Frame {
    int milliseconds;
    int bytes;
};

using FrameRule = std::optional<Frame> (*)(sIVPConnectionParam& call, int packetMs);

std::optional<Frame> G722Frame(sIVPConnectionParam& call, int /*packetMs*/) {
    // Both kinds of call come to 8 bytes per millisecond; a matrix call only gets them in shorter
    // frames.
    return call.ConnectionType == IVPConnectionType::Matrix ? Frame{1, 8} : Frame{5, 40};
}

std::optional<Frame> LinearFrame(sIVPConnectionParam& call, int /*packetMs*/) {
    // Two bytes for each sample of one millisecond: 48000 / 500 gives 96 bytes for 48 samples.
    return Frame{1, call.SamplingRate / 500};
}

std::optional<Frame> SpeexFrame(sIVPConnectionParam& call, int /*packetMs*/) {
    const int quality = call.SamplingRate == 8000 ? 5 : call.SamplingRate == 16000 ? 8 : 10;
    BRIDGE_LOG(1, kPrefix << "speexQuality : " << quality);
    return Frame{20, Speex_Bytes_Per_Frame(quality, call.SamplingRate)};
}

std::optional<Frame> OpusFrame(sIVPConnectionParam& call, int packetMs) {
    constexpr std::array<std::uint32_t, 8> kBitRates{8, 16, 32, 48, 64, 96, 128, 256};
    constexpr int kLargestFrame = 1280;

    auto& opus = call.CodecConfig;
    if (std::ranges::count(kBitRates, opus.bitRateKbps) == 0) {
        BRIDGE_LOG(2, kPrefix << "ILLEGAL codec bit rate!! codec=opus, bitrate=" << opus.bitRateKbps);
        return std::nullopt;
    }
    // Must come before the frame is chosen: with FEC left on, a packet length of 0 would become a
    // frame of 0 ms, and ApplyCodecRules divides by that length.
    if ((opus.fec || opus.dtx) && packetMs < 10) {
        BRIDGE_LOG(2, kPrefix << "cannot use FEC and/or DTX with frame duration below 10ms");
        opus.fec = opus.dtx = false;
    }

    if (opus.fec || packetMs == 5) return Frame{packetMs, kLargestFrame};
    if (packetMs == 10) return Frame{opus.dtx || opus.bitRateKbps < 64 ? 10 : 5, kLargestFrame};
    // A 20 ms packet holds two 10 ms frames from 32 kbit/s up, and one 20 ms frame below that.
    // Other lengths use 20 ms frames, so 40 ms holds two.
    return Frame{packetMs == 20 && opus.bitRateKbps >= 32 ? 10 : 20, kLargestFrame};
}

struct CodecRule {
    CodecType codec;
    const char* name;
    /// How the refusal of a rate names the codec.
    const char* nameInRefusal;
    std::span<const int> rates;
    FrameRule frame;
};

constexpr std::array kG722Rates{16000};
constexpr std::array kLinearRates{8000, 16000, 24000, 32000, 48000};
constexpr std::array kSpeexRates{8000, 16000, 32000};
constexpr std::array kOpusRates{48000};

constexpr std::array<CodecRule, 5> kRules{{
    {CodecType::G722, "G.722", "only G.722@16kHz", kG722Rates, G722Frame},
    {CodecType::Pcm, "PCM/Linear", "codec=PCM", kLinearRates, LinearFrame},
    {CodecType::WavPack, "Wavpack", "codec=WavPack (formerly G.729)", kLinearRates, LinearFrame},
    {CodecType::Speex, "Speex", "codec=Speex", kSpeexRates, SpeexFrame},
    {CodecType::Opus, "Opus", "codec=opus", kOpusRates, OpusFrame},
}};

}  // namespace

bool ApplyCodecRules(sIVPConnectionParam& call, int samplingRate, std::chrono::milliseconds packetDuration) {
    const auto rule = std::ranges::find(kRules, static_cast<CodecType>(call.CodecFamily), &CodecRule::codec);
    if (rule == kRules.end()) {
        BRIDGE_LOG(2, kPrefix << "FAILURE: cannot use specified coded UNKNOWN !!");
        return false;
    }
    BRIDGE_LOG(1, kPrefix << "initiating connection using codec " << rule->name);
    if (std::ranges::count(rule->rates, samplingRate) == 0) {
        BRIDGE_LOG(
            2, kPrefix << "ILLEGAL codec sampling rate!! " << rule->nameInRefusal << ", samplingrate=" << samplingRate);
        return false;
    }
    // Stored before the frame function runs, so a call refused for its Opus bit rate has this
    // field changed already.
    call.SamplingRate = static_cast<std::uint16_t>(samplingRate);

    const int packetMs = static_cast<int>(std::clamp<std::int64_t>(packetDuration.count(), 0, UINT16_MAX));
    const auto frame = rule->frame(call, packetMs);
    if (!frame) return false;
    call.FrameSize = static_cast<std::uint16_t>(frame->bytes);
    call.FrameTime = static_cast<std::uint16_t>(samplingRate / 1000 * frame->milliseconds);
    // Rounds down, but not below one: 50 ms of Speex gives two 20 ms frames, and 10 ms still gives
    // one.
    call.FramesPerPacket = static_cast<std::uint16_t>(std::max(packetMs / frame->milliseconds, 1));
    return true;
}
