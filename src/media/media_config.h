/// The settings of a media processor. Plain values.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "media/codecs/codec.h"

enum class MediaDirection { Outgoing, Incoming };

/// What goes into the header of every frame sent.
struct TransmissionConfig {
    std::uint16_t localCallNumber = 0;
    std::uint32_t userId = 0;
    std::uint8_t networkQuality = 0;
    std::uint8_t userType = 0;
    /// Play one sender alone, decoded on arrival, instead of a mix.
    bool force_p2p_audio = false;
    bool setPacketEnergyAlwaysNonZero = false;
};

struct JitterConfig {
    std::chrono::milliseconds minimum{0};   ///< The buffer never adapts to less jitter than this.
    std::chrono::milliseconds expected{0};  ///< The jitter assumed at the start of a talk spurt.
    std::chrono::milliseconds maximum{0};   ///< The most audio to hold.
    std::uint32_t reduceWaitingPeriod = 0;  ///< Calm packets in a row before the buffer shrinks.
    bool reduceByAutoDelete = false;        ///< Shrink by dropping audio, not only at the next talk spurt.
};

/// One direction of a call.
struct AudioPathConfig {
    std::chrono::milliseconds frameDuration{0};  ///< The audio in one packet.
    std::uint32_t internalRate = 0;              ///< Of the audio device, in Hz.
    std::uint32_t externalRate = 0;              ///< Of the codec and the network, in Hz.
    std::uint16_t codecFamily = 0;               ///< 0 passes PCM through.
    std::uint16_t codecParameter = 0;
    std::optional<ivpcodecs_codec_config_> codecConfig;
    JitterConfig jitter;  ///< Incoming only.
    /// Frames pass as they are: sent without encoding, and received without buffering or mixing.
    bool rawFrames = false;
};

enum class ivpmedia_silence_suppress_mode_ {
    DetectOnly = 0,  ///< Silence is sent.
    Energy = 1,      ///< The energy detector decides what is left unsent.
    Codec = 2,       ///< The encoder decides, if it can tell.
};

struct SilenceConfig {
    std::uint32_t threshold = 0;  ///< Linear energy; 0 adapts to the noise floor.
    std::chrono::milliseconds adaptivePeriod{0};
    std::chrono::milliseconds signalDeadband{0};   ///< How long it must be loud to count as talk.
    std::chrono::milliseconds silenceDeadband{0};  ///< How long it must be quiet to count as silence.
    bool detect = false;                           ///< Tell the sink about voice and silence.
    ivpmedia_silence_suppress_mode_ mode = ivpmedia_silence_suppress_mode_::DetectOnly;

    bool operator==(const SilenceConfig&) const = default;
};

struct NoiseFilterConfig {
    std::chrono::milliseconds frameDuration{0};
    std::uint32_t rate = 0;  ///< The external rate, in Hz.
    bool denoise = false;
    bool vad = false;
    bool agc = false;
};

/// Where a signal processor outside the engine would attach to one direction. None ever becomes active.
struct ivpcodecs_dsphelper_config_ {
    bool enabled = false;
    std::uint32_t stream = 0;
    std::chrono::milliseconds frameDuration{0};
};
