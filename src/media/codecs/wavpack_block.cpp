#include "media/codecs/wavpack_block.h"

#include <wavpack/wavpack.h>

#include <algorithm>
#include <array>

#include "foundation/bytes.h"

namespace {

constexpr std::size_t kBlockHeaderBytes = 32;
constexpr std::uint32_t kBlockMagic = 0x7776706B;  // "wvpk"
constexpr std::uint16_t kStreamVersion = 0x407;
constexpr float kBitsPerSample = 4;

/// Of a peer's flags only those of hybrid coding and of shifted samples are believed.
constexpr std::uint32_t kTrustedFlags = kWavPackStreamFlags | INT32_DATA;
/// What every block is: two bytes per sample, mono, full scale, alone in its frame.
constexpr std::uint32_t kImpliedFlags = 1 | MONO_FLAG | 15U << MAG_LSB | INITIAL_BLOCK | FINAL_BLOCK;

using Context = std::unique_ptr<WavpackContext, WavpackContext* (*)(WavpackContext*)>;

/// Whether a sub-block is needed for the samples. The others describe a file, and could make the library write
/// several channels.
bool CodesSamples(std::uint8_t id) {
    const int kind = id & ID_UNIQUE;
    return kind >= ID_DECORR_TERMS && kind <= ID_WV_BITSTREAM && kind != ID_FLOAT_INFO;
}

/// Appends the sub-blocks of `body` that code samples. False when one of them overruns it.
bool AppendSampleSubBlocks(std::span<const std::uint8_t> body, std::vector<std::uint8_t>& out) {
    while (!body.empty()) {
        ByteReader in{body};
        const std::uint8_t id = in.U8();
        std::size_t words = in.U8();
        if (id & ID_LARGE) words += std::size_t{in.U16Le()} << 8;
        in.Skip(2 * words);
        if (!in.Ok()) return false;
        const auto subBlock = body.first(in.Position());
        if (CodesSamples(id)) out.insert(out.end(), subBlock.begin(), subBlock.end());
        body = body.subspan(subBlock.size());
    }
    return true;
}

/// The library shifts out a lowest bit that is the same in all samples, or always like the next one, and says so in a
/// flag that the packet's fixed flags lack. Two samples are nudged so that it finds no such bit.
void DefeatBitShifting(std::span<std::int32_t> samples) {
    std::int32_t anySet = 0;
    std::int32_t allSet = ~0;
    std::int32_t lowPairDiffers = 0;
    for (const std::int32_t sample : samples) {
        anySet |= sample;
        allSet &= sample;
        lowPairDiffers |= sample ^ (sample >> 1);
    }
    const bool redundant = (anySet & ~allSet & lowPairDiffers & 1) == 0;
    if (!redundant || anySet == 0 || samples.size() < 2) return;
    samples[0] = (samples[0] & ~3) | 1;
    samples[1] &= ~1;
}

}  // namespace

struct WavPackBlockPacker::Library {
    Context context;
};

WavPackBlockPacker::WavPackBlockPacker() = default;
WavPackBlockPacker::~WavPackBlockPacker() = default;

std::unique_ptr<WavPackBlockPacker> WavPackBlockPacker::Create(std::size_t maxSamples) {
    auto packer = std::make_unique<WavPackBlockPacker>();
    Context context{WavpackOpenFileOutput(OnBlock, packer.get(), nullptr), WavpackCloseFile};

    WavpackConfig config{};
    config.flags = CONFIG_HYBRID_FLAG | CONFIG_FAST_FLAG;
    config.bitrate = kBitsPerSample;
    config.bits_per_sample = 16;
    config.bytes_per_sample = 2;
    config.num_channels = 1;
    config.channel_mask = 0x4;   // Centre.
    config.sample_rate = 48000;  // Not sent, and of no effect on a rate in bits per sample.
    config.block_samples = static_cast<std::int32_t>(maxSamples);
    if (!context || !WavpackSetConfiguration(context.get(), &config, -1) || !WavpackPackInit(context.get())) {
        return nullptr;
    }
    packer->library_ = std::make_unique<Library>(Library{std::move(context)});
    return packer;
}

std::span<const std::uint8_t> WavPackBlockPacker::Pack(std::span<const std::int16_t> pcm) {
    samples_.assign(pcm.begin(), pcm.end());
    DefeatBitShifting(samples_);
    body_.clear();
    WavpackContext* context = library_->context.get();
    if (!WavpackPackSamples(context, samples_.data(), samples_.size()) || !WavpackFlushSamples(context)) return {};
    return body_;
}

int WavPackBlockPacker::OnBlock(void* self, void* data, std::int32_t size) {
    const std::span block{static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)};
    return AppendSampleSubBlocks(block.subspan(kBlockHeaderBytes), static_cast<WavPackBlockPacker*>(self)->body_);
}

bool WavPackBlockUnpacker::Unpack(std::uint32_t flags, std::span<const std::uint8_t> body,
                                  std::span<std::int16_t> out) {
    std::fill(out.begin(), out.end(), 0);
    block_.assign(kBlockHeaderBytes, 0);
    if (!AppendSampleSubBlocks(body, block_)) return false;

    // The library mutes a block whose checksum is wrong once it has read the last sample. Packets have no checksum, so
    // the block claims one sample more than is read.
    const auto declaredSamples = static_cast<std::uint32_t>(out.size() + 1);
    ByteWriter header{std::span{block_}};
    header.U32Be(kBlockMagic);
    header.U32Le(static_cast<std::uint32_t>(block_.size() - 8));
    header.U16Le(kStreamVersion);
    header.U16Le(0);                // The upper bytes of the next two.
    header.U32Le(declaredSamples);  // In the file.
    header.U32Le(0);                // Before this block.
    header.U32Le(declaredSamples);
    header.U32Le((flags & kTrustedFlags) | kImpliedFlags);

    std::array<char, 256> error{};
    const Context context{WavpackOpenRawDecoder(block_.data(), static_cast<std::int32_t>(block_.size()), nullptr, 0,
                                                kStreamVersion, error.data(), 0, 0),
                          WavpackCloseFile};
    if (!context) return false;
    samples_.resize(out.size());
    const std::uint32_t count = WavpackUnpackSamples(context.get(), samples_.data(), samples_.size());
    std::transform(samples_.begin(), samples_.begin() + count, out.begin(), [](std::int32_t sample) {
        return static_cast<std::int16_t>(std::clamp<std::int32_t>(sample, INT16_MIN, INT16_MAX));
    });
    return true;
}
