/// WavPack in hybrid lossy mode at 4 bits per sample, one self-contained packet per block, at any sampling rate.
/// Unlike the other codecs it allocates while it works, inside its library.
#pragma once

#include <memory>

#include "media/codecs/codec.h"

/// No packet is longer, and the encoder refuses an output buffer that is shorter.
inline constexpr std::size_t kWavPackMaxPacketBytes = 1500;
inline constexpr std::size_t kWavPackMaxBlockSamples = 4096;

std::unique_ptr<AudioEncoder> ivpcodecs_wavpack_enc_create();
std::unique_ptr<AudioDecoder> ivpcodecs_wavpack_dec_create();
