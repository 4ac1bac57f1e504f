/// The codecs that a call can agree on, by id. Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "media/codecs/codec.h"

/// Codec families: the bits of the capability word in call set-up, and the values of the codec setting.
inline constexpr std::uint16_t kCodecFamilyG722 = 0x20;
inline constexpr std::uint16_t kCodecFamilyPcm = 0x40;
inline constexpr std::uint16_t kCodecFamilyWavPack = 0x100;
inline constexpr std::uint16_t kCodecFamilySpeex = 0x200;
inline constexpr std::uint16_t kCodecFamilyOpus = 0x800;

/// Packs a codec id: 16 bits of family, 16 of parameter, 24 of sampling rate in Hz and 8 of variant.
constexpr std::uint64_t ivp_audio_codec_get_id(std::uint32_t rate, std::uint64_t family, std::uint64_t param = 0,
                                               int variant = 0) {
    return ((family << 48) + (param << 32)) | std::uint64_t{rate << 8U} | static_cast<std::uint8_t>(variant);
}

/// How the coders of one row are made. The configuration may be null; a failed creation gives null.
struct CodecCreators {
    std::function<std::unique_ptr<AudioEncoder>(const ivpcodecs_codec_config_*)> enc_create;
    std::function<std::unique_ptr<AudioDecoder>(const ivpcodecs_codec_config_*)> dec_create;
};

/// One row of the table: a codec at one sampling rate. Rows live as long as the process.
struct AudioCodec {
    std::uint64_t id = 0;

    std::uint16_t Family() const { return static_cast<std::uint16_t>(id >> 48); }
    /// The sampling rate on the network, in Hz.
    std::uint32_t Rate() const { return static_cast<std::uint32_t>(id) >> 8; }

    /// `config` may be null. Null when the coder cannot be made.
    std::unique_ptr<AudioEncoder> enc_create(const ivpcodecs_codec_config_* config) const;
    std::unique_ptr<AudioDecoder> dec_create(const ivpcodecs_codec_config_* config) const;
};

/// Every row, in table order.
std::span<const AudioCodec> ivp_audiocodec_all_codecs();

/// The row of `id`, or null.
const AudioCodec* ivp_audio_codec_retrieve(std::uint64_t id);

/// Replaces the creators of a row for as long as it lives. Coders made before or meanwhile are not affected by the
/// change. Replacements of the same row must end in the reverse order of their creation.
class CodecReplacement {
public:
    /// `wrap` is given the creators that the row has now, and returns those that take their place.
    CodecReplacement(const AudioCodec& row, const std::function<CodecCreators(const CodecCreators&)>& wrap);
    CodecReplacement(const CodecReplacement&) = delete;
    CodecReplacement& operator=(const CodecReplacement&) = delete;
    ~CodecReplacement();

private:
    const AudioCodec& row_;
    CodecCreators saved_;
};
