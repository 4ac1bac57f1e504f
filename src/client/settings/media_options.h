#pragma once

/// The choices that describe a connection's media. The numbers are stored in the settings file.

enum class CodecType : int { G722 = 32, Pcm = 64, WavPack = 256, Speex = 512, Opus = 2048 };

/// Whether the frames of a call are encrypted with AES-128.
enum class EncryptionMode : int { Disabled = 0, Enabled = 1 };

/// A packet-loss protection level: 0 to 3 for a server connection, 0 to 5 for a matrix connection.
using LossProtectionMode = int;

enum class SilenceSupressionMode : int {
    Off = 0,
    Suppress = 1,
    SuppressAlternative = 2,  ///< Acts as Suppress.
    DetectOnly = 3,
    SuppressInCodec = 4,  ///< As Suppress, and the codec suppresses silence too.
};

/// What a call is set up with.
struct ConnectionParameters {
    EncryptionMode encryption = EncryptionMode::Disabled;
    LossProtectionMode lossProtection = 0;
    CodecType codec = CodecType::WavPack;
    int codecSamplingRate = 0;  ///< Hz
    int frameDurationInMs = 0;
};

struct JitterBufferParameters {
    unsigned minJitterInMs = 0;
    unsigned expJitterInMs = 0;
    unsigned maxJitterBufferInMs = 0;
    unsigned reduceWaitingPeriod = 0;  ///< ms
    bool deleteOnReduction = false;

    bool operator==(const JitterBufferParameters&) const = default;
};

/// What is done to a call's audio on its way in and out.
struct AudioProcessingParameters {
    JitterBufferParameters jitterBuffer;
    SilenceSupressionMode silenceMode = SilenceSupressionMode::Off;
    bool voiceActivityDetect = false;
    bool autoGainControl = false;
    bool noiseFilter = false;
    bool acousticEchoCancel = false;
};

/// The most that either end of a jitter range is stored as.
constexpr unsigned kJitterLimitInMs = 1000;
