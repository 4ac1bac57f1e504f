// One iteration codes a whole sentence.

#include <benchmark/benchmark.h>
#include <spandsp.h>

#include <vector>

#include "media/codecs/g722_codec.h"
#include "media/codecs/support/signals.h"

namespace {

// Handed to both spandsp init calls. It fits Sentence's two samples to a byte: 16000 samples a
// second make 8000 bytes, or 64000 bits.
constexpr int kBitRate = 64000;

/// Synthesising it takes longer than a benchmark runs.
const Samples& Spoken() {
    static const Samples speech = Speech(16000);
    return speech;
}

struct Sentence {
    // The members are ready before this body runs, pcm first because coded takes its size from it.
    // Two samples make one byte, so the resize drops an odd last sample: 5 samples give 2 bytes,
    // and pcm is cut to 4.
    Sentence() {
        pcm.resize(2 * coded.size());
        // Gives the decoders real G.722 to read. This encoder's state ends here, so each timed
        // encoder starts fresh.
        ivpcodecs_g722_enc_create()->encode(pcm, coded);
    }

    Samples pcm = Spoken();
    std::vector<std::uint8_t> coded = std::vector<std::uint8_t>(pcm.size() / 2);
};

void OurEncoder(benchmark::State& state) {
    Sentence sentence;
    const auto encoder = ivpcodecs_g722_enc_create();
    for ([[maybe_unused]] auto _ : state) encoder->encode(sentence.pcm, sentence.coded);
}

void OurDecoder(benchmark::State& state) {
    Sentence sentence;
    const auto decoder = ivpcodecs_g722_dec_create();
    // The output overwrites pcm, but coded stays as it was, so each iteration decodes the same
    // bytes.
    for ([[maybe_unused]] auto _ : state) decoder->decode(sentence.coded, sentence.pcm);
}

void SpandspEncoder(benchmark::State& state) {
    Sentence sentence;
    // With a null state spandsp allocates one, which has to be freed after the loop.
    auto* encoder = g722_encode_init(nullptr, kBitRate, 0);
    for ([[maybe_unused]] auto _ : state)
        g722_encode(encoder, sentence.coded.data(), sentence.pcm.data(), static_cast<int>(sentence.pcm.size()));
    g722_encode_free(encoder);
}

void SpandspDecoder(benchmark::State& state) {
    Sentence sentence;
    auto* decoder = g722_decode_init(nullptr, kBitRate, 0);
    for ([[maybe_unused]] auto _ : state)
        g722_decode(decoder, sentence.pcm.data(), sentence.coded.data(), static_cast<int>(sentence.coded.size()));
    g722_decode_free(decoder);
}

BENCHMARK(OurEncoder);
BENCHMARK(SpandspEncoder);
BENCHMARK(OurDecoder);
BENCHMARK(SpandspDecoder);

}  // namespace
