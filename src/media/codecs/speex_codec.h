/// Speex in frames of 20 ms, each padded to whole bytes.
#pragma once

#include <memory>

#include "media/codecs/codec.h"

/// `rate` picks the mode: 8000, 16000 or 32000 Hz. Any other gives null.
std::unique_ptr<AudioEncoder> ivpcodecs_speex_enc_create(std::uint32_t rate);
std::unique_ptr<AudioDecoder> ivpcodecs_speex_dec_create(std::uint32_t rate);

/// The bit rate at `quality` (0 to 10). A rate without a mode counts as wideband. Any thread.
int Speex_Bits_Per_Second(int quality, int rate);
/// The size of one frame at that bit rate, rounded up. Any thread.
int Speex_Bytes_Per_Frame(int quality, int rate);
