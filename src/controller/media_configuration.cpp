#include "controller/media_configuration.h"

#include <array>

#include "client/command_interface.h"
#include "client/settings/client_config.h"
#include "controller/controller_log.h"

namespace {

using enum CodecType;

constexpr std::array gCodecList{Speex, Speex, G722, Pcm, WavPack, Opus};

/// By the network's quality, the best first. Times are in ms.
struct ServerProfile {
    int bitRateKbps;
    int frameDuration;
    unsigned minJitter, maxJitter, reduceWaitingPeriod;
};
constexpr std::array<ServerProfile, 5> kServerProfiles{{
    {128, 5, 20, 300, 400},
    {64, 10, 20, 400, 400},
    {48, 20, 40, 500, 600},
    {32, 40, 80, 600, 600},
    {16, 60, 100, 800, 800},
}};
constexpr int kUsualQuality = 2;

/// By the network's type.
struct MatrixProfile {
    int frameDuration;
    unsigned minJitter, maxJitter;
    LossProtectionMode lossProtection;
};
constexpr std::array<MatrixProfile, 3> kMatrixProfiles{{{16, 32, 160, 0}, {24, 40, 400, 0}, {48, 80, 600, 1}}};

constexpr int kMixedModeMatrixFrameDuration = 40;
constexpr int kWavPackFrameDuration = 16;
constexpr unsigned kMatrixNetworkTimeout = 8;

/// CONTROLLER_LOG's module, for the lines that go through a throttle.
constexpr const char* kLogModule = "Collections";

/// A line at level 1, through `throttle` when the matrix sent what caused it.
#define MEDIA_LOG(sentByMatrix, throttle, ...)                      \
    do {                                                            \
        if (sentByMatrix) {                                         \
            FC_LOG_THROTTLED(throttle, 1, kLogModule, __VA_ARGS__); \
        } else {                                                    \
            CONTROLLER_LOG(1, __VA_ARGS__);                         \
        }                                                           \
    } while (false)

bool IsIndexOf(const auto& table, int index) {
    return index >= 0 && index < std::ssize(table);
}

IClientConfig& Config() {
    return *IClientConfig::Instance();
}

SilenceSupressionMode UsualSilenceMode() {
    const bool simulated = Config().GetAudioManagerType() == AudioManagerType::SimulFileIO;
    return simulated ? SilenceSupressionMode::Off : SilenceSupressionMode::SuppressAlternative;
}

bool StoreCodecIndex(int codecIndex) {
    return Config().GetCodecIndex() != codecIndex && Config().SetCodecIndex(codecIndex);
}

}  // namespace

CodecType MediaConfiguration::StoredCodec() {
    const int index = Config().GetCodecIndex();
    return gCodecList[IsIndexOf(gCodecList, index) ? index : 0];
}

void MediaConfiguration::setConfig(EConnectionType which, int codecIndex, int netSampleRate, int captureSampleRate,
                                   int playbackSampleRate, int networkQuality) {
    CONTROLLER_LOG(1, "IClientController::setConfig() ecType: "
                          << static_cast<int>(which) << "codec: " << codecIndex << ", netSampleRate: " << netSampleRate
                          << ", captureSampleRate: " << captureSampleRate
                          << ", playbackSampleRate: " << playbackSampleRate << ", networkQuality: " << networkQuality);
    if (!IsIndexOf(gCodecList, codecIndex)) {
        CONTROLLER_LOG(1, "IClientController::setConfig() codec not valid");
        return;
    }

    bool changed = StoreCodecIndex(codecIndex);
    if (auto& matrix = Config().GetMeridaxConfig(); which == EConnectionType::Matrix) {
        matrix.SetVoipNetworkTimeout(kMatrixNetworkTimeout);
        if (matrix.GetNetworkType() != networkQuality) {
            matrix.SetNetworkType(networkQuality);
            changed |= panel_.GetMode().UsesMatrix();
        }
    } else if (Config().GetNetworkQuality() != networkQuality) {
        Config().SetNetworkQuality(networkQuality);
        changed |= panel_.GetMode().UsesChannels();
    }

    networkSampleRate_[which] = netSampleRate;
    captureSampleRate_ = captureSampleRate;
    playbackSampleRate_ = playbackSampleRate;
    applyConfig(changed);
    CONTROLLER_LOG(1, "IClientController::setConfig() Done");
}

void MediaConfiguration::setCodec(EConnectionType which, int codecIndex) {
    if (!IsIndexOf(gCodecList, codecIndex)) return;
    const auto codec = gCodecList[codecIndex];
    networkSampleRate_[which] = codec == Opus ? 48000 : codec == WavPack ? 24000 : 16000;
    applyConfig(which == EConnectionType::Server && StoreCodecIndex(codecIndex));
}

void MediaConfiguration::setAudioRate(int captureRate, int playbackRate) {
    captureSampleRate_ = captureRate;
    playbackSampleRate_ = playbackRate;
    applyConfig(false);
}

void MediaConfiguration::applyConfig(bool reconnect) {
    Apply(reconnect, false);
}

void MediaConfiguration::applyMatrixNetworkConfig() {
    Apply(true, true);
}

void MediaConfiguration::Apply(bool reconnect, bool sentByMatrix) {
    MEDIA_LOG(sentByMatrix, matrixLines_.applying, "IClientController applyConfig");
    if (panel_.GetMode().UsesMatrix()) reconnect |= ApplyToMatrix(sentByMatrix);
    if (panel_.GetMode().UsesChannels()) reconnect |= ApplyToServer();
    const bool driverChanged = ApplyToDriver();
    if (reconnect || driverChanged) core_.ReconnectAllConnections(/*onlyIfRequiredBySettingChange=*/!driverChanged);
}

bool MediaConfiguration::ApplyToMatrix(bool sentByMatrix) {
    auto& matrix = Config().GetMeridaxConfig();
    int type = matrix.GetNetworkType();
    MEDIA_LOG(sentByMatrix, matrixLines_.networkType, "networkType is: " << type);
    if (type == MeridaxConfig::kAutomaticNetworkType) type = matrix.GetLastReceivedNetworkType();
    matrix.SetLastReceivedNetworkType(type);

    MatrixProfile profile{sampleDuration_.matrix, matrix.GetMinJitter(), matrix.GetMaxJitter(), 0};
    if (IsIndexOf(kMatrixProfiles, type)) {
        profile = kMatrixProfiles[type];
    } else {
        MEDIA_LOG(sentByMatrix, matrixLines_.invalidNetworkType, "Invalid networkType" << type);
    }
    sampleDuration_.matrix =
        panel_.GetMode().value == AppMode::kMixed ? kMixedModeMatrixFrameDuration : profile.frameDuration;
    const bool changed =
        matrix.GetCodecFrameSize() != sampleDuration_.matrix && matrix.SetCodecFrameSize(sampleDuration_.matrix);

    core_.SetConnectionParameters(true, {EncryptionMode::Enabled, profile.lossProtection, G722,
                                         networkSampleRate_.matrix, sampleDuration_.matrix});
    // Both connections share one set of these. Storing two in turn would count as a change each time, and as a matrix
    // sends its network configuration on every call, the calls would be placed again without end.
    if (panel_.GetMode().UsesChannels()) return changed;
    core_.SetAudioProcessingParameters(
        true, {{profile.minJitter, profile.minJitter, profile.maxJitter, profile.maxJitter, true}, UsualSilenceMode()});
    return changed;
}

bool MediaConfiguration::ApplyToServer() {
    const auto codec = StoredCodec();
    const int quality = Config().GetNetworkQuality();
    const auto& profile = kServerProfiles[IsIndexOf(kServerProfiles, quality) ? quality : kUsualQuality];

    Config().SetCodecBitRate(profile.bitRateKbps);
    sampleDuration_.server = codec == WavPack ? kWavPackFrameDuration : profile.frameDuration;
    const bool changed = Config().GetCodecFrameDuration() != sampleDuration_.server &&
                         Config().SetCodecFrameDuration(sampleDuration_.server);

    // The encryption is the log-on's to decide.
    core_.SetConnectionParameters(
        false, {Config().GetEncryption(), 0, codec, networkSampleRate_.server, sampleDuration_.server});
    core_.SetAudioProcessingParameters(
        false, {{profile.minJitter, profile.minJitter, profile.maxJitter, profile.reduceWaitingPeriod, true},
                codec == Opus ? SilenceSupressionMode::SuppressInCodec : UsualSilenceMode()});
    return changed;
}

bool MediaConfiguration::ApplyToDriver() const {
    auto& config = Config();
    // In ms. It must divide the packets: 8 those of a matrix and of WavPack, 5 all others.
    const int mode = panel_.GetMode().value;
    const int blockSize = mode == AppMode::kMatrix || (mode != AppMode::kMixed && StoredCodec() == WavPack) ? 8 : 5;

    bool changed = false;
    if (config.GetAudioDriverPlaybackSamplingRate() != playbackSampleRate_) {
        config.SetAudioDriverPlaybackSamplingRate(playbackSampleRate_);
        CONTROLLER_LOG(1, "IClientController applyConfig new Playback SamplingRate " << playbackSampleRate_);
        changed = true;
    }
    if (config.GetAudioDriverCaptureSamplingRate() != captureSampleRate_) {
        config.SetAudioDriverCaptureSamplingRate(captureSampleRate_);
        CONTROLLER_LOG(1, "IClientController applyConfig new Capture SamplingRate " << captureSampleRate_);
        changed = true;
    }
    if (config.GetAudioDriverCaptureBufferSize() != blockSize) {
        config.SetAudioDriverCaptureBufferSize(blockSize);
        changed = true;
    }
    if (config.GetAudioDriverPlaybackBufferSize() != blockSize) {
        config.SetAudioDriverPlaybackBufferSize(blockSize);
        changed = true;
    }
    return changed;
}
