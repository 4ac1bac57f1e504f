// A packet, little-endian:
//
//   u32 size     the bytes after the first 8, padding included
//   u16 padding  0 to 3 bytes at the end, which make the length a multiple of 4
//   u16 reduced  0: the body is that of a WavPack block; 1: it is one signed byte per sample
//   u32 samples
//   u32 flags    the WavPack stream flags
//   body, padding

#include "media/codecs/wavpack_codec.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <optional>

#include "foundation/bytes.h"
#include "media/codecs/wavpack_block.h"

namespace {

constexpr std::size_t kHeaderBytes = 16;
/// The header's bytes that its size field does not count, and those that it does.
constexpr std::size_t kUncountedBytes = 8;
constexpr std::size_t kCountedBytes = kHeaderBytes - kUncountedBytes;
constexpr std::size_t kAlignment = 4;

constexpr std::size_t kSmallestSize = 24;
constexpr std::size_t kSizeLimit = 1 << 20;
constexpr std::size_t kSampleLimit = 0x30000;

struct Packet {
    std::size_t length;  ///< With header and padding.
    bool reduced;
    std::size_t samples;
    std::uint32_t flags;
    std::span<const std::uint8_t> body;
};

/// What can go wrong with every packet, on an audio thread: a peer chooses its packets, and the size of ours.
enum class Complaint { NoData, BadHeader, ShortBody, NoSamples, Unpacking, BlockTooLong, NoRoom, Packing, Encoding };

constexpr std::size_t kComplaintKinds = static_cast<std::size_t>(Complaint::Encoding) + 1;

/// The first complaint of each kind in the life of the process, so that nobody can flood the host's output. It is
/// formatted where it happens, with nothing allocated, and printed by `PrintComplaints`, as an audio thread does no
/// I/O.
class Complaints {
public:
    [[gnu::format(printf, 3, 0)]] void Note(Complaint complaint, const char* format, std::va_list values) {
        auto& slot = slots_.at(static_cast<std::size_t>(complaint));
        auto state = State::None;
        if (slot.state.compare_exchange_strong(state, State::Writing, std::memory_order_acquire)) {
            std::vsnprintf(slot.text.data(), slot.text.size(), format, values);
            slot.state.store(State::Noted, std::memory_order_release);
        }
    }

    void Print() {
        for (auto& slot : slots_) {
            auto state = State::Noted;
            if (slot.state.compare_exchange_strong(state, State::Printed, std::memory_order_acquire)) {
                std::fputs(slot.text.data(), stdout);
            }
        }
    }

private:
    enum class State { None, Writing, Noted, Printed };
    struct Slot {
        std::atomic<State> state{State::None};
        std::array<char, 160> text{};
    };
    std::array<Slot, kComplaintKinds> slots_;
};

Complaints& TheComplaints() {
    static Complaints complaints;
    return complaints;
}

[[gnu::format(printf, 2, 3)]] std::nullopt_t PrintOnce(Complaint complaint, const char* format, ...) {
    std::va_list values;
    va_start(values, format);
    TheComplaints().Note(complaint, format, values);
    va_end(values);
    return std::nullopt;
}

std::optional<Packet> ParsePacket(std::span<const std::uint8_t> payload) {
    if (payload.empty()) return std::nullopt;
    ByteReader in{payload};
    const std::size_t size = in.U32Le();
    const std::size_t padding = in.U16Le();
    const bool reduced = in.U16Le() != 0;
    const std::size_t samples = in.U32Le();
    const std::uint32_t flags = in.U32Le();
    if (!in.Ok()) return PrintOnce(Complaint::NoData, "(!!) check_header_of_packet() no (or not enough) data!");
    if (size % 2 != 0 || size < kSmallestSize || size >= kSizeLimit || samples >= kSampleLimit ||
        padding >= kAlignment) {
        return PrintOnce(Complaint::BadHeader, "FAILED: bad header !!");
    }

    const std::size_t bodySize = size - kCountedBytes - padding;
    const std::size_t length = size + kUncountedBytes;
    if (length > payload.size() || (reduced && bodySize < samples)) {
        return PrintOnce(Complaint::ShortBody,
                         "\n(!!) check_body_of_packet() FAILED: Current packet to small !! size=%zu expected=%zu\n",
                         payload.size(), std::max(length, reduced ? kHeaderBytes + samples + padding : 0));
    }
    if (samples == 0)
        return PrintOnce(Complaint::NoSamples, "\nWavpackUnpackSamples() FAILED: no samples in packet !!");
    return Packet{length, reduced, samples, flags, in.Bytes(bodySize)};
}

/// Peers expect this rounding, which moves every negative sample up by one step.
std::uint8_t reduce_signal_quantisation(std::int16_t sample) {
    return static_cast<std::uint8_t>((sample >> 8) + (sample < 0 ? 1 : 0));
}

std::int16_t restore_signal_quantisation(std::uint8_t byte) {
    return static_cast<std::int16_t>(byte << 8);
}

class WavPackEncoder final : public AudioEncoder {
public:
    explicit WavPackEncoder(std::unique_ptr<WavPackBlockPacker> packer) : packer_{std::move(packer)} {}
    WavPackEncoder(const WavPackEncoder&) = delete;
    WavPackEncoder& operator=(const WavPackEncoder&) = delete;
    /// Encoding runs on the capture thread, so what it had to say is printed here.
    ~WavPackEncoder() override { TheComplaints().Print(); }

    int encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> out) override {
        if (pcm.size() > kWavPackMaxBlockSamples) {
            PrintOnce(Complaint::BlockTooLong, "\nivpcodecs_wavpack_encode() nbr_src_samples=%zu too high\n",
                      pcm.size());
            return kCodecRefused;
        }
        const int length = WavpackPackSamplesForStream(pcm, out);
        if (length >= 0) return length;
        PrintOnce(Complaint::Encoding,
                  "\nivpcodecs_wavpack_encode() WavpackPackSamplesForStream returned encoded_length=%d\n", length);
        return kCodecFailed;
    }

    bool accepts(std::size_t samples) const override { return samples > 0 && samples <= kWavPackMaxBlockSamples; }

    void reset() override { std::fputs("\nivpcodecs_wavpack_reset() currently NOT supported !!", stdout); }

private:
    int WavpackPackSamplesForStream(std::span<const std::int16_t> pcm, std::span<std::uint8_t> out) {
        constexpr int kPackingFailed = -10;
        if (out.size() < kWavPackMaxPacketBytes) {
            PrintOnce(Complaint::NoRoom, "\nWavpackPackSamplesForStream() output buffer size is too small!!");
            return kCodecRefused;
        }
        const auto body = packer_->Pack(pcm);
        if (body.empty() || kHeaderBytes + body.size() > kWavPackMaxPacketBytes) {
            PrintOnce(Complaint::Packing, "\nwp-pack: ERROR: pack_block() failed");
            return kPackingFailed;
        }

        // A block that needs more than 1.8 bytes per sample is sent with 8 bits per sample instead.
        const bool reduced = kCountedBytes + body.size() > pcm.size() * 18 / 10;
        const std::size_t size = kCountedBytes + (reduced ? pcm.size() : body.size());
        const std::size_t padding = -size % kAlignment;
        ByteWriter packet{out};
        packet.U32Le(static_cast<std::uint32_t>(size + padding));
        packet.U16Le(static_cast<std::uint16_t>(padding));
        packet.U16Le(reduced ? 1 : 0);
        packet.U32Le(static_cast<std::uint32_t>(pcm.size()));
        packet.U32Le(kWavPackStreamFlags);
        if (reduced) {
            for (const std::int16_t sample : pcm) packet.U8(reduce_signal_quantisation(sample));
        } else {
            packet.Bytes(body);
        }
        packet.Zeros(padding);
        return static_cast<int>(kUncountedBytes + size + padding);
    }

    std::unique_ptr<WavPackBlockPacker> packer_;
};

class WavPackDecoder final : public AudioDecoder {
public:
    DecodeResult decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) override {
        const auto packet = out.empty() ? std::nullopt : ParsePacket(payload);
        if (!packet) return {};
        out = out.first(std::min({packet->samples, out.size(), kWavPackMaxBlockSamples}));
        if (packet->reduced) {
            const auto bytes = packet->body.first(out.size());
            std::transform(bytes.begin(), bytes.end(), out.begin(), restore_signal_quantisation);
        } else if (!unpacker_.Unpack(packet->flags, packet->body, out)) {
            PrintOnce(Complaint::Unpacking, "\nWavpackUnpackSamples() unpack_init() returned FALSE ");
        }
        return {static_cast<int>(out.size()), packet->length};
    }

    bool has_skip() const override { return true; }

    void ReportRefusals() override { TheComplaints().Print(); }

    DecodeResult skip(std::span<const std::uint8_t> payload) override {
        const auto packet = ParsePacket(payload);
        return packet ? DecodeResult{static_cast<int>(packet->samples), packet->length} : DecodeResult{};
    }

private:
    WavPackBlockUnpacker unpacker_;
};

}  // namespace

std::unique_ptr<AudioEncoder> ivpcodecs_wavpack_enc_create() {
    auto packer = WavPackBlockPacker::Create(kWavPackMaxBlockSamples);
    if (packer) return std::make_unique<WavPackEncoder>(std::move(packer));
    std::fputs("\nivpcodecs_wavpack_enc_create() FAILED to open the output stream", stdout);
    return nullptr;
}

std::unique_ptr<AudioDecoder> ivpcodecs_wavpack_dec_create() {
    return std::make_unique<WavPackDecoder>();
}
