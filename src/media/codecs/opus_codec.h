/// Opus at 48 kHz. Each packet follows a prefix that gives its length, so that packets can be sent back to back.
#pragma once

#include <memory>

#include "media/codecs/codec.h"

/// Without a configuration the encoder runs at a variable bit rate of its own choice.
std::unique_ptr<AudioEncoder> ivpcodecs_opus_enc_create(const ivpcodecs_codec_config_* config);
std::unique_ptr<AudioDecoder> ivpcodecs_opus_dec_create();
