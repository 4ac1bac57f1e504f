/*
 * Copies samples to and from bytes unchanged, so both directions need a little-endian host and
 * keep no state between calls. Each checks the room first and refuses without writing anything.
 */
#include "media/codecs/pcm_codec.h"

#include <algorithm>
#include <bit>

namespace {

static_assert(std::endian::native == std::endian::little, "samples are copied to and from the wire as they are");

class PcmEncoder final : public AudioEncoder {
public:
    int encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> out) override {
        if (pcm.size_bytes() > out.size()) return kCodecRefused;
        std::copy_n(std::as_bytes(pcm).begin(), pcm.size_bytes(), std::as_writable_bytes(out).begin());
        return static_cast<int>(pcm.size_bytes());
    }
};

class PcmDecoder final : public AudioDecoder {
public:
    DecodeResult decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) override {
        // Compares the whole payload, including an odd last byte.
        if (payload.size() > out.size_bytes()) return {kCodecRefused};
        // Rounds down to whole samples: 321 bytes give 160. The odd byte is not copied, yet counts
        // as consumed.
        const auto pcm = out.first(payload.size() / sizeof(std::int16_t));
        std::copy_n(std::as_bytes(payload).begin(), pcm.size_bytes(), std::as_writable_bytes(pcm).begin());
        return {static_cast<int>(pcm.size()), payload.size()};
    }
};

}  // namespace

std::unique_ptr<AudioEncoder> ivpcodecs_pcm_enc_create() {
    return std::make_unique<PcmEncoder>();
}

std::unique_ptr<AudioDecoder> ivpcodecs_pcm_dec_create() {
    return std::make_unique<PcmDecoder>();
}
