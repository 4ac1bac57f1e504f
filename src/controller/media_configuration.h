#pragma once

#include "client/settings/media_options.h"
#include "controller/connection_slot.h"
#include "controller/keys/key_panel.h"
#include "foundation/logging/log_throttle.h"

class IClientCommandIF;

/// Derives the calls' codec, packet and jitter settings from what the host has chosen, stores them, and has the calls
/// placed again when they changed. One thread at a time.
class MediaConfiguration {
public:
    /// The panel says which of the two connections are in use.
    MediaConfiguration(IClientCommandIF& core, const KeyPanel& panel) : core_(core), panel_(panel) {}

    /// A codec index outside 0..5 is refused by both. Rates are in Hz.
    void setConfig(EConnectionType which, int codecIndex, int netSampleRate, int captureSampleRate,
                   int playbackSampleRate, int networkQuality);
    void setCodec(EConnectionType which, int codecIndex);
    void setAudioRate(int captureRate, int playbackRate);
    void applyConfig(bool reconnect);
    /// applyConfig(true) for a matrix's network configuration. The matrix decides how often that comes, so the lines
    /// that it causes pass a throttle; those of the host's calls are written each time.
    void applyMatrixNetworkConfig();

    int getAudioCaptureSamplingRate() const { return captureSampleRate_; }
    int getAudioPlaybackSamplingRate() const { return playbackSampleRate_; }
    /// The audio in one packet, in ms.
    int getAudioSampleDuration(EConnectionType which) const { return sampleDuration_[which]; }

    /// The codec that the stored index names.
    static CodecType StoredCodec();

private:
    /// The lines of a configuration that a matrix sent, each held back on its own.
    struct MatrixLines {
        LogThrottle applying, networkType, invalidNetworkType;
    };

    void Apply(bool reconnect, bool sentByMatrix);
    // Each stores its part, and returns whether that changed what a running call was set up with.
    bool ApplyToMatrix(bool sentByMatrix);
    bool ApplyToServer();
    bool ApplyToDriver() const;

    IClientCommandIF& core_;
    const KeyPanel& panel_;
    int captureSampleRate_ = 16000;
    int playbackSampleRate_ = 16000;
    PerConnection<int> networkSampleRate_{16000, 48000};
    PerConnection<int> sampleDuration_{16, 20};
    MatrixLines matrixLines_;
};
