/*
 * Encodes and decodes mono Speex, one 20 ms frame per call, with the mode looked up from the
 * sampling rate. Each codec owns a library state and a bit buffer that is refilled for every
 * frame. Before decoding, the layer headers are walked on a copy of the bit cursor, so that a
 * frame with an unknown coding never reaches the library. The two size helpers ask a temporary
 * encoder and share nothing with running codecs.
 */
#include "media/codecs/speex_codec.h"

#include <speex/speex.h>

#include <algorithm>
#include <array>

namespace {

constexpr int kFramesPerSecond = 50;
constexpr int kComplexity = 2;
// One frame at the highest rate of `kModes`, 32000 / 50. A faster mode needs a larger value, as
// `frame_` has this size.
constexpr std::size_t kMaxFrameSamples = 640;
/// Ample for one frame (110 bytes at most), and so far below the library's bit buffer that it never grows.
constexpr std::size_t kMaxFrameBytes = 256;

// `quality` matters to encoders only; a decoder reads the coding from each frame.
struct Mode {
    std::uint32_t rate;
    int id;
    int quality;
};

constexpr std::array<Mode, 3> kModes{{
    {8000, SPEEX_MODEID_NB, 5},
    {16000, SPEEX_MODEID_WB, 8},
    {32000, SPEEX_MODEID_UWB, 10},
}};

const Mode* FindMode(std::uint32_t rate) {
    const auto mode =
        std::find_if(kModes.begin(), kModes.end(), [rate](const Mode& each) { return each.rate == rate; });
    return mode == kModes.end() ? nullptr : &*mode;
}

using State = std::unique_ptr<void, void (*)(void*)>;

State CreateEncoderState(int modeId, int quality) {
    State state{speex_encoder_init(speex_lib_get_mode(modeId)), speex_encoder_destroy};
    if (state) speex_encoder_ctl(state.get(), SPEEX_SET_QUALITY, &quality);
    return state;
}

// Owns the memory that `speex_bits_init` allocates. Copying is forbidden because two owners would
// free it twice.
struct BitBuffer : SpeexBits {
    BitBuffer() : SpeexBits{} { speex_bits_init(this); }
    BitBuffer(const BitBuffer&) = delete;
    BitBuffer& operator=(const BitBuffer&) = delete;
    ~BitBuffer() { speex_bits_destroy(this); }
};

class SpeexEncoder final : public AudioEncoder {
public:
    SpeexEncoder(State state, std::size_t frameSamples) : state_{std::move(state)}, frameSamples_{frameSamples} {
        int complexity = kComplexity;
        speex_encoder_ctl(state_.get(), SPEEX_SET_COMPLEXITY, &complexity);
    }

    int encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> out) override {
        if (!accepts(pcm.size())) return kCodecFailed;
        // Stays in bounds because `accepts` has limited the length to one frame.
        std::copy(pcm.begin(), pcm.end(), frame_.begin());
        // Without this the new frame would be appended to the last one.
        speex_bits_reset(&bits_);
        speex_encode_int(state_.get(), frame_.data(), &bits_);
        // Known only after encoding, so when `out` is too small the encoder has already moved past
        // this frame.
        const int size = speex_bits_nbytes(&bits_);
        if (static_cast<std::size_t>(size) > out.size()) return kCodecRefused;
        return speex_bits_write(&bits_, reinterpret_cast<char*>(out.data()), size);
    }

    bool accepts(std::size_t samples) const override { return samples == frameSamples_; }

private:
    State state_;
    std::size_t frameSamples_;
    BitBuffer bits_;
    std::array<std::int16_t, kMaxFrameSamples> frame_{};  ///< The library may overwrite its input.
};

/// Whether the bits begin with a frame whose layers, up to that of `modeId`, all name a coding that exists. The library
/// reports any other on standard error, which would let a peer flood the host's output from an audio thread.
bool BeginsWithFrame(SpeexBits bits, int modeId) {
    // `bits` is a plain struct copy: it shares the bytes but has its own read position, so the
    // decoder's cursor stays at the frame's start. It frees nothing on return.
    constexpr int kNarrowbandCodingBits = 4;
    constexpr int kHigherCodingBits = 3;
    for (int layer = SPEEX_MODEID_NB; layer <= modeId; ++layer) {
        // The first bit is set in the layers above the narrow band, which a frame may lack.
        const bool higher = speex_bits_remaining(&bits) > 0 && speex_bits_peek(&bits) != 0;
        // A set bit at the narrow band means the frame starts wrongly: false. A clear bit at a
        // higher layer means the frame ends below it: true, so a wideband decoder takes a
        // narrowband frame.
        if (higher != (layer != SPEEX_MODEID_NB)) return !higher;

        // A second cursor reads the coding. The size includes these leading bits, so `bits` itself
        // must advance from the layer's start to land on the next layer.
        SpeexBits header = bits;
        speex_bits_advance(&header, 1);
        // The query takes the coding, and leaves the size of its layer or -1.
        int size =
            static_cast<int>(speex_bits_unpack_unsigned(&header, higher ? kHigherCodingBits : kNarrowbandCodingBits));
        speex_mode_query(speex_lib_get_mode(layer), SPEEX_SUBMODE_BITS_PER_FRAME, &size);
        if (size < 0) return false;
        speex_bits_advance(&bits, size);
    }
    return true;
}

class SpeexDecoder final : public AudioDecoder {
public:
    SpeexDecoder(State state, const Mode& mode)
        : state_{std::move(state)}, modeId_{mode.id}, frameSamples_{mode.rate / kFramesPerSecond} {}

    DecodeResult decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) override {
        // The library writes a whole frame without knowing the size of `out`, so this check is the
        // only bound.
        if (frameSamples_ > out.size()) return {kCodecRefused};
        if (payload.empty()) return {kCodecFailed};
        // Bytes past the cap are not reported as consumed, so they are left to the caller.
        const std::size_t size = std::min(payload.size(), kMaxFrameBytes);
        speex_bits_read_from(&bits_, reinterpret_cast<const char*>(payload.data()), static_cast<int>(size));
        if (!BeginsWithFrame(bits_, modeId_)) return {kCodecFailed};
        if (speex_decode_int(state_.get(), &bits_, out.data()) < 0) return {kCodecFailed};
        const int unreadBits = speex_bits_remaining(&bits_);
        if (unreadBits < 0) return {kCodecFailed};  // The frame was cut short.
        // Whole unread bytes belong to what follows, while padding bits count as read. With two
        // 28-byte frames of 220 bits, 448 - 220 = 228 bits remain, or 28 bytes, so 28 are
        // consumed.
        return {static_cast<int>(frameSamples_), size - static_cast<std::size_t>(unreadBits) / 8};
    }

private:
    State state_;
    int modeId_;
    std::size_t frameSamples_;
    BitBuffer bits_;
};

}  // namespace

std::unique_ptr<AudioEncoder> ivpcodecs_speex_enc_create(std::uint32_t rate) {
    const Mode* mode = FindMode(rate);
    if (!mode) return nullptr;
    State state = CreateEncoderState(mode->id, mode->quality);
    return state ? std::make_unique<SpeexEncoder>(std::move(state), rate / kFramesPerSecond) : nullptr;
}

std::unique_ptr<AudioDecoder> ivpcodecs_speex_dec_create(std::uint32_t rate) {
    const Mode* mode = FindMode(rate);
    if (!mode) return nullptr;
    State state{speex_decoder_init(speex_lib_get_mode(mode->id)), speex_decoder_destroy};
    return state ? std::make_unique<SpeexDecoder>(std::move(state), *mode) : nullptr;
}

int Speex_Bits_Per_Second(int quality, int rate) {
    const Mode* mode = FindMode(static_cast<std::uint32_t>(rate));
    // The encoder exists only to be asked for its rate. If it cannot be created the answer is 0.
    const State state = CreateEncoderState(mode ? mode->id : SPEEX_MODEID_WB, quality);
    int bitRate = 0;
    if (state) speex_encoder_ctl(state.get(), SPEEX_GET_BITRATE, &bitRate);
    return bitRate;
}

int Speex_Bytes_Per_Frame(int quality, int rate) {
    // 11000 bit/s is 220 bits per frame, and (220 + 7) / 8 = 28 bytes.
    return (Speex_Bits_Per_Second(quality, rate) / kFramesPerSecond + 7) / 8;
}
