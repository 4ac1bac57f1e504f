/// Runs libwavpack on the bare body of one mono 16-bit block, which is all that a packet carries: the library itself
/// reads and writes only blocks with its own 32-byte header. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

/// The stream flags of every packet sent: hybrid, noise shaping, bit-rate mode, new shaping.
inline constexpr std::uint32_t kWavPackStreamFlags = 0x20000248;

class WavPackBlockPacker {
public:
    /// Null when the library refuses. No block will be longer than `maxSamples`.
    static std::unique_ptr<WavPackBlockPacker> Create(std::size_t maxSamples);

    WavPackBlockPacker();
    ~WavPackBlockPacker();

    /// The body of the block, valid until the next call; empty on failure.
    std::span<const std::uint8_t> Pack(std::span<const std::int16_t> pcm);

private:
    struct Library;

    static int OnBlock(void* self, void* data, std::int32_t size);

    std::vector<std::int32_t> samples_;
    std::vector<std::uint8_t> body_;
    std::unique_ptr<Library> library_;
};

class WavPackBlockUnpacker {
public:
    /// Fills `out` with the first samples of the block. Returns false, with silence in `out`, for a body that the
    /// library cannot start on. `flags` and `body` may be anything.
    bool Unpack(std::uint32_t flags, std::span<const std::uint8_t> body, std::span<std::int16_t> out);

private:
    std::vector<std::uint8_t> block_;
    std::vector<std::int32_t> samples_;
};
