/*
 * Encodes and decodes mono 48 kHz Opus, with the packet's length written in front of each packet.
 * The encoder lets the library write behind a reserved gap, notes whether the packet is silence,
 * then closes the gap up to the real prefix. The decoder reads the prefix first and hands over
 * just that many bytes, so a result can say where the next packet starts. Plain decoding and loss
 * recovery share one routine that differs by mode. Refusals on the decoding path are merely
 * counted in atomics, and nothing is logged until `ReportRefusals` collects them.
 */
#include "media/codecs/opus_codec.h"

#include <opus.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "foundation/bytes.h"
#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"

namespace {

constexpr int kRate = 48000;
// 120 samples, or 2.5 ms: the step in which the library can conceal.
constexpr int kShortestFrame = kRate / 400;
// 2.5, 5, 10, 20, 40 and 60 ms at 48 kHz.
constexpr std::array<std::size_t, 6> kFrameLengths{120, 240, 480, 960, 1920, 2880};
constexpr int kComplexity = 4;
constexpr int kExpectedLossPercent = 20;
constexpr std::uint32_t kMusicFromKbps = 48;
constexpr std::uint32_t kSuperWidebandFromKbps = 16;
/// The library treats any higher rate like its own maximum, which is lower still.
constexpr std::uint32_t kHighestKbps = 1000;

// A length prefix b0, b1, b2... stands for b0 + 4 b1 + 16 b2..., and ends with the first byte below this value.
constexpr std::size_t kPrefixContinues = 252;
/// Enough for any length that fits a datagram.
constexpr std::size_t kMaxPrefixBytes = 5;

// Splits a length into prefix bytes. 1000 gives 252, leaving (1000 - 252) / 4 = 187, which ends
// the prefix; reading back, 252 + 4 * 187 = 1000.
struct LengthPrefix {
    explicit LengthPrefix(std::size_t length) {
        while (length >= kPrefixContinues) {
            // 252 is a multiple of 4, so adding the remainder makes `length - byte` divide evenly.
            // For 252 to 255 the byte equals the length and the rest is 0.
            const std::size_t byte = kPrefixContinues + length % 4;
            bytes[size++] = static_cast<std::uint8_t>(byte);
            length = (length - byte) / 4;
        }
        // Written even when nothing is left, since a reader goes on until it meets a byte below
        // 252: 252 itself becomes 252, 0.
        bytes[size++] = static_cast<std::uint8_t>(length);
    }

    std::array<std::uint8_t, kMaxPrefixBytes> bytes{};
    std::size_t size = 0;
};

/// 0 when the prefix does not end.
std::size_t ReadLengthPrefix(ByteReader& in) {
    // The bytes 253, 2 give 253 + (2 << 2) = 261. A prefix that says zero also returns 0, so
    // callers treat both as no packet.
    std::size_t length = 0;
    for (std::size_t i = 0; i < kMaxPrefixBytes; ++i) {
        const std::size_t byte = in.U8();
        length += byte << (2 * i);
        if (byte < kPrefixContinues) return in.Ok() ? length : 0;
    }
    return 0;
}

/// The frames of a packet that has a SILK layer. Each begins with one voice-activity flag per 20 ms, followed by the
/// flag that announces a redundant copy of the packet before (RFC 6716, section 4.2.3).
class SilkFrames {
public:
    // Keeps pointers into `packet`, which must outlive this object. A packet without a SILK layer
    // or without frame data leaves `count_` at 0, and a failed parse makes it negative; both
    // queries then answer false.
    explicit SilkFrames(std::span<const std::uint8_t> packet) {
        constexpr std::uint8_t kFirstCeltOnlyToc = 0x80;
        if (packet.size() < 2 || packet[0] >= kFirstCeltOnlyToc) return;
        // A 10 ms frame gives 480 / 960 = 0 and still has one flag; a 60 ms frame gives 2880 / 960
        // = 3.
        activityFlags_ = std::max(1, opus_packet_get_samples_per_frame(packet.data(), kRate) / (kRate / 50));
        count_ = opus_packet_parse(packet.data(), static_cast<opus_int32>(packet.size()), nullptr, frames_.data(),
                                   sizes_.data(), nullptr);
    }

    bool AllInactive() const {
        // The flags are the top bits of a frame's first byte. With three of them the shift is 5,
        // which also drops the redundancy flag below them. Empty frames count as inactive.
        for (int i = 0; i < count_; ++i) {
            if (sizes_[i] > 0 && frames_[i][0] >> (8 - activityFlags_) != 0) return false;
        }
        return count_ > 0;
    }

    // Shifting the activity flags out brings the next bit to the top: with one flag that is 0x40
    // of the first byte, with three it is 0x10.
    bool HasRedundancy() const { return count_ > 0 && sizes_[0] > 0 && (frames_[0][0] << activityFlags_ & 0x80) != 0; }

private:
    // The most frames an Opus packet can hold, 120 ms in steps of 2.5 ms. The parser is not told
    // the array size, so fewer entries could be overrun.
    static constexpr std::size_t kMaxFrames = 48;

    int activityFlags_ = 0;
    int count_ = 0;
    std::array<const unsigned char*, kMaxFrames> frames_{};
    std::array<opus_int16, kMaxFrames> sizes_{};
};

using EncoderState = std::unique_ptr<OpusEncoder, void (*)(OpusEncoder*)>;
using DecoderState = std::unique_ptr<OpusDecoder, void (*)(OpusDecoder*)>;

// Returns null when the library gives no encoder or refuses a fixed bit rate.
EncoderState CreateEncoderState(const ivpcodecs_specific_config_& config) {
    // Redundancy or DTX selects the speech application whatever the rate: 64 kbit/s is music
    // alone, but speech with DTX on.
    const bool music = config.bitRateKbps >= kMusicFromKbps && !config.fec && !config.dtx;
    EncoderState state{opus_encoder_create(kRate, 1, music ? OPUS_APPLICATION_AUDIO : OPUS_APPLICATION_VOIP, nullptr),
                       opus_encoder_destroy};
    if (!state) return state;

    // The results of these requests are ignored, except for that of the fixed bit rate below.
    const auto set = [&](int request, opus_int32 value) { return opus_encoder_ctl(state.get(), request, value); };
    set(OPUS_SET_INBAND_FEC_REQUEST, config.fec);
    set(OPUS_SET_PACKET_LOSS_PERC_REQUEST, config.fec ? kExpectedLossPercent : 0);
    set(OPUS_SET_DTX_REQUEST, config.dtx);
    set(OPUS_SET_COMPLEXITY_REQUEST, kComplexity);
    // With a rate the bandwidth is fixed instead of capped: 12 kbit/s gets wideband, 24 and 64
    // both get super-wideband.
    if (config.bitRateKbps == 0) {
        // No rate was agreed on: the library chooses one, and the bandwidth that suits it, up to all that 48 kHz holds.
        set(OPUS_SET_MAX_BANDWIDTH_REQUEST, OPUS_BANDWIDTH_FULLBAND);
    } else {
        set(OPUS_SET_BANDWIDTH_REQUEST,
            config.bitRateKbps < kSuperWidebandFromKbps ? OPUS_BANDWIDTH_WIDEBAND : OPUS_BANDWIDTH_SUPERWIDEBAND);
    }
    set(OPUS_SET_VBR_REQUEST, config.vbr);
    // Capping comes before the multiplication, which would otherwise wrap in 32 bits for a huge
    // rate. The largest result is 1,000,000.
    const auto bitRate = static_cast<opus_int32>(std::min(config.bitRateKbps, kHighestKbps) * 1000);
    // With a variable rate the agreed figure steers only application and bandwidth. A fixed rate
    // must be accepted, so one of 0, which the library refuses, yields no encoder.
    if (!config.vbr && set(OPUS_SET_BITRATE_REQUEST, bitRate) != OPUS_OK) state.reset();
    return state;
}

void LogReset() {
    FC_LOG(64, "General", "ivpcodecs_opus_reset() Not implemented");
}

// Frees the state here rather than in the member's own destructor, so that the two log lines
// enclose the release.
template <typename State>
void Destroy(State& state, bool encoding) {
    FC_LOG(32, "General", "ivpcodecs_opus_destroy() encoding: " << (encoding ? 1 : 0));
    state.reset();
    FC_LOG(32, "General", "ivpcodecs_opus_destroy() done");
}

// `state` must not be null. `silent_` describes the packet encoded last and feeds into the next
// verdict.
class PrefixedOpusEncoder final : public AudioEncoder {
public:
    PrefixedOpusEncoder(EncoderState state, bool dtx) : state_{std::move(state)}, dtx_{dtx} {}
    ~PrefixedOpusEncoder() override { Destroy(state_, true); }

    int encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> out) override {
        // Leave room for the longest prefix that this buffer can need, and close the gap afterwards.
        constexpr std::size_t kMostRoom = 8192;
        // The cap also bounds the prefix: 8192 takes four bytes (252, 253, 253, 45), within the
        // array of `LengthPrefix`.
        out = out.first(std::min(out.size(), kMostRoom));
        // The inner minimum keeps `subspan` in range for an empty buffer. Buffers of 0 or 1 byte
        // leave no room and are refused.
        const auto room = out.subspan(std::min(LengthPrefix{out.size()}.size, out.size()));
        if (room.empty()) return kCodecRefused;
        const int size = opus_encode(state_.get(), pcm.data(), static_cast<int>(pcm.size()), room.data(),
                                     static_cast<opus_int32>(room.size()));
        if (size < 0) {
            FC_LOG(2, "General", "ivpcodecs_opus_encode() encode failed: " << opus_strerror(size));
            return kCodecRefused;
        }

        const auto packet = room.first(size);
        // One byte is a bare header, which DTX sends for silence. After that, larger packets stay
        // silent while no voice flag is set; a voiced one ends the silence, and inactive packets
        // cannot restart it without another one-byte packet. The test must precede the move below,
        // which shifts the bytes that `packet` refers to.
        silent_ = size == 1 || (dtx_ && silent_ && SilkFrames{packet}.AllInactive());
        const LengthPrefix prefix{packet.size()};
        // The ranges can overlap. A 4000-byte buffer reserves three bytes, but a 100-byte packet
        // needs one, so it moves from offset 3 to 1. The real prefix is never longer than the
        // reserved one.
        std::memmove(out.data() + prefix.size, packet.data(), packet.size());
        std::copy_n(prefix.bytes.begin(), prefix.size, out.begin());
        return static_cast<int>(prefix.size) + size;
    }

    bool accepts(std::size_t samples) const override {
        return std::find(kFrameLengths.begin(), kFrameLengths.end(), samples) != kFrameLengths.end();
    }

    void reset() override { LogReset(); }
    bool has_silence_test() const override { return true; }
    bool is_silent() const override { return silent_; }

private:
    EncoderState state_;
    bool dtx_;
    /// Set by a DTX packet, and held through the comfort-noise updates that follow it.
    bool silent_ = false;
};

class PrefixedOpusDecoder final : public AudioDecoder {
public:
    explicit PrefixedOpusDecoder(DecoderState state) : state_{std::move(state)} {}
    ~PrefixedOpusDecoder() override { Destroy(state_, false); }

    DecodeResult decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) override {
        return Decode(payload, out, Mode::Plain);
    }

    // `next` is the packet after the gap. With `useFec` the result is empty if that packet has no
    // redundant copy; without it the library conceals instead.
    DecodeResult decode_missed(std::span<const std::uint8_t> next, std::span<std::int16_t> out, bool useFec) override {
        return Decode(next, out, useFec ? Mode::RedundancyOnly : Mode::RedundancyOrConcealment);
    }

    void reset() override { LogReset(); }
    bool has_decode_missed() const override { return true; }

    void ReportRefusals() override {
        for (std::size_t kind = 0; kind < kRefusalKinds; ++kind) {
            auto& refused = refused_[kind];
            // Taking and zeroing the count in one step loses no refusal that arrives meanwhile. It
            // happens before the log level is asked, so refusals met while the level is off are
            // dropped, not saved up.
            const auto count = refused.count.exchange(0, std::memory_order_relaxed);
            if (count == 0 || !IsLogLevelOn(2)) continue;
            const auto due = Throttles()[kind].Count(count);
            if (due == 0) continue;
            const auto first = refused.first.load(std::memory_order_relaxed);
            const auto second = refused.second.load(std::memory_order_relaxed);
            FC_LOG(2, "General",
                   "ivpcodecs_opus_decode() " << this << Explanation{static_cast<Refusal>(kind), first, second}
                                              << LogThrottleCount{due});
        }
    }

private:
    enum class Mode { Plain, RedundancyOrConcealment, RedundancyOnly };

    DecodeResult Decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out, Mode mode) {
        // An empty payload means there is no next packet to recover from, so only concealment is
        // left.
        if (payload.empty()) return mode == Mode::RedundancyOnly ? DecodeResult{} : Conceal(out);

        ByteReader in{payload};
        const std::size_t length = ReadLengthPrefix(in);
        const auto packet = in.Bytes(length);
        // Catches a missing or zero length and a length beyond the payload, before the library
        // sees `packet`.
        if (length == 0 || !in.Ok()) return Refuse(Refusal::WrongFrameSize, length);
        // Not a refusal: the decoder state is untouched and nothing is counted.
        if (mode == Mode::RedundancyOnly && !SilkFrames{packet}.HasRedundancy()) return {};

        const auto size = static_cast<opus_int32>(length);
        int samples = opus_packet_get_nb_samples(packet.data(), size, kRate);
        // A 20 ms packet needs 960 samples. A buffer of 480 is refused with the figures 960 and
        // 1920, both in bytes.
        if (samples > 0 && static_cast<std::size_t>(samples) > out.size()) {
            return Refuse(Refusal::NoRoom, out.size_bytes(), samples * 2);
        }
        // The last argument asks for the redundant copy of the packet before. The length passed is
        // this packet's own, so the lost one is taken to be equally long. A negative length skips
        // decoding and is refused below.
        if (samples > 0)
            samples = opus_decode(state_.get(), packet.data(), size, out.data(), samples, mode != Mode::Plain);
        if (samples < 0) return Refuse(Refusal::DecoderFailed, samples);
        lastFrameSamples_ = samples;
        // The position counts prefix and packet, so the caller can continue with a packet sent
        // right behind.
        return {samples, in.Position()};
    }

    DecodeResult Conceal(std::span<std::int16_t> out) {
        // A lost packet is assumed to last as long as the one decoded before it. Until one has
        // been decoded this is 0, which the library refuses.
        const auto fitting = static_cast<int>(std::min<std::size_t>(lastFrameSamples_, out.size()));
        // No data asks for concealment, in whole steps of 120 samples: room for 500 gives 480.
        // `lastFrameSamples_` stays as it was, so a short buffer does not shorten later
        // concealment.
        const int samples = opus_decode(state_.get(), nullptr, 0, out.data(), fitting - fitting % kShortestFrame, 0);
        return samples < 0 ? Refuse(Refusal::ConcealmentFailed, samples) : DecodeResult{samples};
    }

    /// What a payload from the network can make the decoder refuse. Its order is that of `refused_`.
    enum class Refusal { WrongFrameSize, NoRoom, DecoderFailed, ConcealmentFailed };
    // Must match the number of `Refusal` values, which index both `refused_` and the throttles
    // unchecked.
    static constexpr std::size_t kRefusalKinds = 4;

    /// How often one kind was refused since the last report, and the figures of the latest.
    struct Refused {
        std::atomic<std::uint64_t> count{0};
        // For `NoRoom` the bytes available, with the bytes needed in `second`; for the other kinds
        // the bad length or the library's error code, with `second` at 0.
        std::atomic<std::int64_t> first{0};
        std::atomic<std::int64_t> second{0};
    };

    /// The line of each kind is written at most once a period, whichever decoder refused.
    static std::array<LogThrottle, kRefusalKinds>& Throttles() {
        static std::array<LogThrottle, kRefusalKinds> throttles;
        return throttles;
    }

    struct Explanation {
        Refusal kind;
        std::int64_t first;
        std::int64_t second;
    };
    friend std::ostream& operator<<(std::ostream& out, const Explanation& refusal) {
        switch (refusal.kind) {
            case Refusal::WrongFrameSize:
                return out << " wrong frame size " << refusal.first;
            case Refusal::NoRoom:
                return out << " not enough buffer space (" << refusal.first << ") to decode " << refusal.second
                           << " bytes.";
            case Refusal::DecoderFailed:
                return out << " decoder failed " << refusal.first;
            case Refusal::ConcealmentFailed:
                return out << " PLC decode failed " << refusal.first;
        }
        return out;
    }

    /// Counts the refusal for `ReportRefusals`: decoding may run on an audio thread, which never logs.
    DecodeResult Refuse(Refusal kind, std::int64_t first, std::int64_t second = 0) {
        // Atomics without a lock let `ReportRefusals` run on another thread while decoding goes
        // on.
        auto& refused = refused_[static_cast<std::size_t>(kind)];
        refused.first.store(first, std::memory_order_relaxed);
        refused.second.store(second, std::memory_order_relaxed);
        refused.count.fetch_add(1, std::memory_order_relaxed);
        return {kCodecRefused};
    }

    DecoderState state_;
    int lastFrameSamples_ = 0;
    std::array<Refused, kRefusalKinds> refused_;
};

}  // namespace

std::unique_ptr<AudioEncoder> ivpcodecs_opus_enc_create(const ivpcodecs_codec_config_* config) {
    // A copy, so `config` need not outlive the call.
    const auto settings = config ? config->specific : ivpcodecs_specific_config_{.vbr = true};
    FC_LOG(32, "General", "ivpcodecs_opus_enc_create() rate: " << settings.bitRateKbps);
    EncoderState state = CreateEncoderState(settings);
    if (!state) {
        FC_LOG(2, "General", "ivpcodecs_opus_enc_create() failed to create encoder");
        return nullptr;
    }
    return std::make_unique<PrefixedOpusEncoder>(std::move(state), settings.dtx);
}

std::unique_ptr<AudioDecoder> ivpcodecs_opus_dec_create() {
    // No error code is requested: a null state is the sign of failure.
    DecoderState state{opus_decoder_create(kRate, 1, nullptr), opus_decoder_destroy};
    if (!state) {
        FC_LOG(2, "General", "ivpcodecs_opus_dec_create() failed to create decoder");
        return nullptr;
    }
    return std::make_unique<PrefixedOpusDecoder>(std::move(state));
}
