/*
 * Keeps a constant table of codec ids and, beside it, a table of the functions that make each
 * row's coders. A caller finds a row by id and asks it for an encoder or decoder; the row fetches
 * its present creators under a mutex and runs them after the mutex is released. CodecReplacement
 * exchanges a row's creators through the same mutex and puts the earlier ones back when it ends.
 */
#include "media/codecs/codec_table.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "media/codecs/g722_codec.h"
#include "media/codecs/opus_codec.h"
#include "media/codecs/pcm_codec.h"
#include "media/codecs/speex_codec.h"
#include "media/codecs/wavpack_codec.h"

namespace {

// Parameter and variant stay 0, so an id with either set matches no row. Opus at 48000 Hz becomes
// 0x0800000000BB8000.
constexpr AudioCodec Row(std::uint16_t family, std::uint32_t rate) {
    return {ivp_audio_codec_get_id(rate, family)};
}

constexpr std::array kRows{
    Row(kCodecFamilyPcm, 8000),      Row(kCodecFamilyPcm, 16000),     Row(kCodecFamilyPcm, 24000),
    Row(kCodecFamilyPcm, 32000),     Row(kCodecFamilyPcm, 48000),     Row(kCodecFamilyG722, 16000),
    Row(kCodecFamilySpeex, 8000),    Row(kCodecFamilySpeex, 16000),   Row(kCodecFamilySpeex, 32000),
    Row(kCodecFamilyOpus, 48000),    Row(kCodecFamilyWavPack, 8000),  Row(kCodecFamilyWavPack, 16000),
    Row(kCodecFamilyWavPack, 24000), Row(kCodecFamilyWavPack, 32000), Row(kCodecFamilyWavPack, 48000),
};

/// Adapts a creator that reads no configuration.
template <typename Create, typename... Args>
auto WithoutConfig(Create create, Args... args) {
    // The arguments are captured by value, because the closure outlives this call.
    return [=](const ivpcodecs_codec_config_*) { return create(args...); };
}

CodecCreators BuiltInCreators(const AudioCodec& row) {
    switch (row.Family()) {
        case kCodecFamilyPcm:
            return {WithoutConfig(ivpcodecs_pcm_enc_create), WithoutConfig(ivpcodecs_pcm_dec_create)};
        case kCodecFamilyG722:
            return {WithoutConfig(ivpcodecs_g722_enc_create), WithoutConfig(ivpcodecs_g722_dec_create)};
        case kCodecFamilySpeex:
            return {WithoutConfig(ivpcodecs_speex_enc_create, row.Rate()),
                    WithoutConfig(ivpcodecs_speex_dec_create, row.Rate())};
        case kCodecFamilyOpus:
            return {ivpcodecs_opus_enc_create, WithoutConfig(ivpcodecs_opus_dec_create)};
        // WavPack is the one family left in kRows; a family added there needs a case of its own,
        // or it would get these creators.
        default:
            return {WithoutConfig(ivpcodecs_wavpack_enc_create), WithoutConfig(ivpcodecs_wavpack_dec_create)};
    }
}

/// The creators that each row has at present.
class CreatorTable {
public:
    CreatorTable() { std::transform(kRows.begin(), kRows.end(), creators_.begin(), BuiltInCreators); }

    // Returns a copy, so a creator can run without the lock and stays valid if the row is replaced
    // meanwhile.
    CodecCreators Get(const AudioCodec& row) {
        const std::lock_guard lock{mutex_};
        return Of(row);
    }

    void Set(const AudioCodec& row, CodecCreators creators) {
        const std::lock_guard lock{mutex_};
        // The old creators end up in the parameter, which outlives the lock, so they are destroyed
        // with the mutex free.
        std::swap(Of(row), creators);
    }

private:
    // The position in kRows is also the index here. It is found by id, so a copy of a row works
    // too, but the id must be in the table. Call with the mutex held.
    CodecCreators& Of(const AudioCodec& row) { return creators_[ivp_audio_codec_retrieve(row.id) - kRows.data()]; }

    std::mutex mutex_;
    std::array<CodecCreators, kRows.size()> creators_;
};

/// Never destroyed, so that calls and replacements may still end while the process exits.
CreatorTable& Creators() {
    static auto* const table = new CreatorTable;
    return *table;
}

}  // namespace

std::unique_ptr<AudioEncoder> AudioCodec::enc_create(const ivpcodecs_codec_config_* config) const {
    return Creators().Get(*this).enc_create(config);
}

std::unique_ptr<AudioDecoder> AudioCodec::dec_create(const ivpcodecs_codec_config_* config) const {
    return Creators().Get(*this).dec_create(config);
}

std::span<const AudioCodec> ivp_audiocodec_all_codecs() {
    return kRows;
}

const AudioCodec* ivp_audio_codec_retrieve(std::uint64_t id) {
    const auto row = std::find_if(kRows.begin(), kRows.end(), [id](const AudioCodec& each) { return each.id == id; });
    return row == kRows.end() ? nullptr : &*row;
}

CodecReplacement::CodecReplacement(const AudioCodec& row,
                                   const std::function<CodecCreators(const CodecCreators&)>& wrap)
    : row_{row}, saved_{Creators().Get(row)} {
    // `wrap` runs without the lock and may therefore make coders itself. If it throws, the row
    // keeps its creators.
    Creators().Set(row_, wrap(saved_));
}

CodecReplacement::~CodecReplacement() {
    // Restores what the row had at construction, whatever it has now. If A is made before B and
    // ends first, B would later bring A's creators back.
    Creators().Set(row_, std::move(saved_));
}
