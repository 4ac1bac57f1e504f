/// A media processor without a call or a device around it, and the frames to feed it with.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "ivp/media_frame.h"
#include "media/codecs/codec_table.h"
#include "media/media_processor.h"

using Pcm = std::vector<std::int16_t>;

inline constexpr std::uint32_t kDeviceRate = 48000;
inline constexpr std::size_t kDeviceSamplesPerMs = kDeviceRate / 1000;

/// A sine at the device's rate.
Pcm DeviceTone(std::chrono::milliseconds duration, double hertz = 500, double amplitude = 8000);

/// A captured block.
FramePtr PcmBlock(std::span<const std::int16_t> samples);

/// A datagram as the receiver hands it on.
FramePtr ReceivedFrame(ByteSpan datagram);
/// The same from its parts; the header's length is filled in.
FramePtr ReceivedFrame(MediaHeader header, ByteSpan payload);
FramePtr ReceivedPcmFrame(const MediaHeader& header, std::span<const std::int16_t> samples);

/// Keeps what a media processor sends.
struct RecordingSink : MediaSink {
    void TransmitMedia(FramePtr frame) override;
    void OnVoiceDetected() override { notices += 'V'; }
    void OnSilenceDetected() override { notices += 'S'; }
    int ProcessorType() const override { return 0; }
    int FrameTime() const override { return frameTime; }

    MediaHeader Header(std::size_t index) const;

    std::function<void(FramePtr)> forward;  ///< When set, it gets the frames and `datagrams` stays empty.
    std::vector<ByteVector> datagrams;
    std::string notices;  ///< 'V' for voice and 'S' for silence.
    int frameTime = 0;
};

struct MediaRigSettings {
    std::uint16_t family = kCodecFamilyPcm;
    std::uint32_t rate = kDeviceRate;
    std::chrono::milliseconds frameDuration{20};
    bool p2p = false;
    bool rawFrames = false;
    int frameTime = 0;  ///< Samples in one codec frame; 0 leaves that to the engine.
    ivpcodecs_specific_config_ opus{.bitRateKbps = 64};
    /// No jitter is expected, so that a frame plays as soon as it has arrived.
    JitterConfig jitter{.maximum = std::chrono::milliseconds{400}, .reduceWaitingPeriod = 100000};
};

/// Both directions configured, and linked to `sink`.
struct MediaRig {
    static constexpr std::uint32_t kUserId = 0x01020304;

    explicit MediaRig(const MediaRigSettings& settings = {});

    /// Captures `pcm` in blocks of `block`, and returns the last result.
    int Capture(std::span<const std::int16_t> pcm, std::chrono::milliseconds block);
    Pcm Play(std::chrono::milliseconds duration);
    statistics_ Statistics(bool reset = false);

    RecordingSink sink;
    MediaProcessorPtr processor;
    direct_ap_& ap;
};
