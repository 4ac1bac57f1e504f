/// Whole signals through a codec.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/bytes.h"
#include "media/codecs/codec.h"
#include "media/codecs/support/signals.h"

/// The units back to back.
inline ByteVector EncodeAll(AudioEncoder& encoder, std::span<const std::int16_t> pcm, std::size_t blockSamples) {
    ByteVector payload;
    ByteVector unit(8192);
    // `blockSamples` must be above zero, or `start` never moves. The last block may be shorter
    // than the rest.
    for (std::size_t start = 0; start < pcm.size(); start += blockSamples) {
        const int size = encoder.encode(pcm.subspan(start, std::min(blockSamples, pcm.size() - start)), unit);
        EXPECT_GT(size, 0);
        // A failed unit is reported but adds nothing, and the loop goes on with the next block.
        payload.insert(payload.end(), unit.begin(), unit.begin() + std::max(size, 0));
    }
    return payload;
}

// Decodes until the payload is used up, relying on `consumed` to find the next unit.
inline Samples DecodeAll(AudioDecoder& decoder, ByteSpan payload) {
    Samples pcm;
    Samples unit(2 * payload.size() + 4096);
    while (!payload.empty()) {
        const DecodeResult result = decoder.decode(payload, unit);
        // Without progress the loop would never end, so it stops with what it has.
        if (result.samples <= 0 || result.consumed == 0) {
            ADD_FAILURE() << "stuck with " << payload.size() << " bytes left";
            break;
        }
        pcm.insert(pcm.end(), unit.begin(), unit.begin() + result.samples);
        payload = payload.subspan(result.consumed);
    }
    return pcm;
}
