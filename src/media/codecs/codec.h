/// The contract between the media engine and every audio codec.
///
/// PCM is signed 16-bit mono and counted in samples; payloads are counted in bytes. An encoder or decoder belongs to
/// whoever created it, is used by one thread at a time, and is destroyed only when no call is running in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

/// A buffer is too small, or an argument is out of range.
inline constexpr int kCodecRefused = -1;
/// The codec's library failed.
inline constexpr int kCodecFailed = -2;

/// The settings that only Opus reads.
struct ivpcodecs_specific_config_ {
    std::uint32_t bitRateKbps = 0;
    bool vbr = false;  ///< Variable bit rate; the library then chooses the rate.
    bool fec = false;  ///< In-band forward error correction.
    bool dtx = false;  ///< Discontinuous transmission.

    bool operator==(const ivpcodecs_specific_config_&) const = default;
};

/// What the call set-up hands to a codec's creators.
struct ivpcodecs_codec_config_ {
    ivpcodecs_specific_config_ specific;

    bool operator==(const ivpcodecs_codec_config_&) const = default;
};

/// Turns blocks of PCM into payload units, which may be sent back to back in one media frame.
class AudioEncoder {
public:
    AudioEncoder() = default;
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;
    virtual ~AudioEncoder() = default;

    /// Codes `pcm` as one unit. Returns the bytes written, or a negative code.
    virtual int encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> out) = 0;

    /// Whether `encode` takes a block of this length. Speex takes 20 ms alone; Opus 2.5, 5, 10, 20, 40 and 60 ms;
    /// G.722 whole pairs; WavPack up to 4096 samples, though one packet holds no more than about 2400.
    virtual bool accepts(std::size_t /*samples*/) const { return true; }

    virtual void reset() {}

    /// Whether `is_silent` means anything for this codec.
    virtual bool has_silence_test() const { return false; }
    /// Whether the last unit was silence that need not be sent.
    virtual bool is_silent() const { return false; }
};

/// What one step of a decoder did. Nothing is consumed unless it succeeded.
struct DecodeResult {
    int samples = 0;           ///< Samples written or skipped; 0 for none, or a negative code.
    std::size_t consumed = 0;  ///< Payload bytes used; the next unit starts there.

    bool operator==(const DecodeResult&) const = default;
};

/// Turns payload units into PCM. Any bytes may be passed in: they come from the network.
class AudioDecoder {
public:
    AudioDecoder() = default;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;
    virtual ~AudioDecoder() = default;

    /// Decodes the first unit of `payload`: all of it for PCM and G.722, one frame or packet for the others.
    virtual DecodeResult decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) = 0;

    virtual void reset() {}

    virtual bool has_skip() const { return false; }
    /// Measures the first unit of `payload` without decoding it.
    virtual DecodeResult skip(std::span<const std::uint8_t> /*payload*/) { return {kCodecRefused}; }

    virtual bool has_decode_missed() const { return false; }
    /// Makes up for a lost unit: by concealment when `next` is empty, else from the unit that followed it. With
    /// `useFec` it gives 0 samples unless `next` carries a redundant copy of the lost unit.
    virtual DecodeResult decode_missed(std::span<const std::uint8_t> /*next*/, std::span<std::int16_t> /*out*/,
                                       bool /*useFec*/) {
        return {kCodecRefused};
    }

    /// Logs what the decoding calls have refused since the last report. Decoding may run on an audio thread, so it
    /// only counts, and a thread that may do I/O calls this, at the same time as decoding if need be.
    virtual void ReportRefusals() {}
};
