// Stores the groups of settings that the next call is set up with.

#include <algorithm>
#include <ostream>

#include "client/settings/client_config.h"
#include "foundation/log.h"

namespace {

/// Above this rate, linear PCM is too large to send more than twice.
constexpr int kMaxFullyProtectedPcmRate = 8000;

struct SilenceSwitches {
    bool detection = false;
    bool suppression = false;
    bool codecSuppression = false;
};

std::ostream& operator<<(std::ostream& out, const ConnectionParameters& values) {
    return out << "encryptMode=" << static_cast<int>(values.encryption) << ", protectMode=" << values.lossProtection
               << ", codecType=" << static_cast<int>(values.codec) << ", codecSamplingRate=" << values.codecSamplingRate
               << ", frameDurationInMs=" << values.frameDurationInMs;
}

std::ostream& operator<<(std::ostream& out, const AudioProcessingParameters& values) {
    const JitterBufferParameters& jitter = values.jitterBuffer;
    return out << "minJitterInMs=" << jitter.minJitterInMs << ", expJitterInMs=" << jitter.expJitterInMs
               << ", maxJitterBufferInMs=" << jitter.maxJitterBufferInMs
               << ", jitterBufferReduceWaitingPeriod=" << jitter.reduceWaitingPeriod
               << ", jitterBufferDeleteOnReductionEnable=" << jitter.deleteOnReduction
               << ", silenceMode=" << static_cast<int>(values.silenceMode)
               << ", voiceActivityDetectEnable=" << values.voiceActivityDetect
               << ", autoGainControlEnable=" << values.autoGainControl << ", noiseFilterEnable=" << values.noiseFilter
               << ", acousticEchoCancelEnable=" << values.acousticEchoCancel;
}

std::ostream& operator<<(std::ostream& out, const SilenceSwitches& switches) {
    return out << "silenceSuppressEnabled=" << switches.suppression << ", silenceDetectEnabled=" << switches.detection;
}

ConnectionParameters StoredConnection(IClientConfig& config, bool isMatrix) {
    if (!isMatrix) {
        return {config.GetEncryption(), config.GetLossProtectionLevel(), config.GetCodecType(),
                config.GetCodecSamplingRate(), config.GetCodecFrameDuration()};
    }
    const MeridaxConfig& matrix = config.GetMeridaxConfig();
    return {matrix.GetEncryption(), matrix.GetLossProtectionLevel(), matrix.GetCodecType(),
            matrix.GetCodecSamplingRate(), matrix.GetCodecFrameSize()};
}

bool StoreMatrixConnection(MeridaxConfig& matrix, const ConnectionParameters& wanted) {
    const bool encrypted = wanted.encryption != EncryptionMode::Disabled;
    bool changed = matrix.SetEncryption(encrypted ? EncryptionMode::Enabled : EncryptionMode::Disabled);
    changed |= matrix.SetLossProtectionLevel(wanted.lossProtection);
    changed |= matrix.SetCodecType(wanted.codec);
    changed |= matrix.SetCodecSamplingRate(wanted.codecSamplingRate);
    changed |= matrix.SetCodecFrameSize(wanted.frameDurationInMs);
    return changed;
}

bool StoreServerConnection(IClientConfig& config, const ConnectionParameters& wanted) {
    const bool largePcm = wanted.codec == CodecType::Pcm && wanted.codecSamplingRate > kMaxFullyProtectedPcmRate;

    // The codec comes first, because what the level and the rate read as depends on it.
    bool changed = config.SetCodecType(wanted.codec);
    changed |= config.SetEncryption(wanted.encryption);
    changed |= config.SetLossProtectionLevel(largePcm ? std::min(wanted.lossProtection, 1) : wanted.lossProtection);
    changed |= config.SetCodecSamplingRate(wanted.codecSamplingRate);
    changed |= config.SetCodecFrameDuration(wanted.frameDurationInMs);
    return changed;
}

SilenceSwitches SwitchesFor(const AudioProcessingParameters& wanted) {
    if (wanted.voiceActivityDetect && wanted.silenceMode != SilenceSupressionMode::Off) {
        FC_LOG(8, "Collections",
               "SetAudioProcessingParameters() SilenceSuppression DEACTIVATED since VAD enabled, too !!");
        return {};
    }
    switch (wanted.silenceMode) {
        case SilenceSupressionMode::Suppress:
        case SilenceSupressionMode::SuppressAlternative:
            return {.detection = true, .suppression = true};
        case SilenceSupressionMode::DetectOnly:
            return {.detection = true};
        case SilenceSupressionMode::SuppressInCodec:
            return {.detection = true, .suppression = true, .codecSuppression = true};
        default:
            return {};
    }
}

SilenceSwitches StoredSwitches(const IClientConfig& config) {
    return {config.IsSilenceDetectionEnabled(), config.IsSilenceSuppressionEnabled(),
            config.IsCodecSilenceSuppressionEnabled()};
}

SilenceSupressionMode ModeOf(const SilenceSwitches& switches) {
    if (!switches.detection) return SilenceSupressionMode::Off;
    if (!switches.suppression) return SilenceSupressionMode::DetectOnly;
    return switches.codecSuppression ? SilenceSupressionMode::SuppressInCodec : SilenceSupressionMode::Suppress;
}

AudioProcessingParameters StoredProcessing(const IClientConfig& config) {
    return {config.GetJitterBufferParameters(), ModeOf(StoredSwitches(config)), config.IsVADEnabled(),
            config.IsAutoGainControlEnabled(),  config.IsNoiseFilterEnabled(),  config.IsEchoCancelEnabled()};
}

}  // namespace

bool IClientConfig::SetAndValidateConnectionParameters(bool isMatrix, const ConnectionParameters& wanted) {
    const char* kind = isMatrix ? "Meridax" : "IVR";
    FC_LOG(8, "Collections", "SetConnectionParameters(OLD " << kind << ") " << StoredConnection(*this, isMatrix));
    if (!(isMatrix ? StoreMatrixConnection(GetMeridaxConfig(), wanted) : StoreServerConnection(*this, wanted))) {
        return false;
    }
    FC_LOG(8, "Collections", "SetConnectionParameters(NEW " << kind << ") " << StoredConnection(*this, isMatrix));
    return true;
}

bool IClientConfig::SetAndValidateAudioProcessingParameters(bool /*isMatrix*/,
                                                            const AudioProcessingParameters& wanted) {
    FC_LOG(8, "Collections", "SetAudioProcessingParameters(OLD) " << StoredProcessing(*this));
    FC_LOG(8, "Collections", "SetAudioProcessingParameters(NEW) " << wanted);
    const SilenceSwitches silence = SwitchesFor(wanted);
    FC_LOG(8, "Collections", "SetAudioProcessingParameters(OLD) " << StoredSwitches(*this));
    FC_LOG(8, "Collections", "SetAudioProcessingParameters(NEW) " << silence);

    bool changed = SetJitterBufferParameters(wanted.jitterBuffer);
    changed |= EnableSilenceDetection(silence.detection);
    changed |= EnableSilenceSuppression(silence.suppression);
    changed |= EnableCodecSilenceSuppression(silence.codecSuppression);
    changed |= EnableVAD(wanted.voiceActivityDetect);
    changed |= EnableAutoGainControl(wanted.autoGainControl);
    changed |= EnableNoiseFilter(wanted.noiseFilter);
    changed |= EnableEchoCancel(wanted.acousticEchoCancel);
    return changed;
}
