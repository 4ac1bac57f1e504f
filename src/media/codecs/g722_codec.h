/// ITU-T G.722 at 64 kbit/s. Each pair of 16 kHz samples is one octet: two high-band bits above six low-band bits.
#pragma once

#include <memory>

#include "media/codecs/codec.h"

std::unique_ptr<AudioEncoder> ivpcodecs_g722_enc_create();
std::unique_ptr<AudioDecoder> ivpcodecs_g722_dec_create();
