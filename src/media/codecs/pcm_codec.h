/// Uncompressed audio: the payload is the samples, little-endian.
#pragma once

#include <memory>

#include "media/codecs/codec.h"

std::unique_ptr<AudioEncoder> ivpcodecs_pcm_enc_create();
std::unique_ptr<AudioDecoder> ivpcodecs_pcm_dec_create();
