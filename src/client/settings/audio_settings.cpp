// The settings of the section [Audio] that follow a rule.

#include <algorithm>
#include <array>

#include "client/settings/client_config.h"
#include "foundation/log.h"

namespace {

constexpr Setting<int> kNetworkQuality{"Audio", "networkQuality", 2};
constexpr Setting<int> kCodec{"Audio", "codec", static_cast<int>(CodecType::WavPack)};
constexpr Setting<unsigned> kMinimumJitter{"Audio", "jbMinimumJitter", 0};
constexpr Setting<unsigned> kExpectedJitter{"Audio", "jbExpectedJitter", 16};
constexpr Setting<unsigned> kMaximumBuffer{"Audio", "jbMaximumBuffer", 64};
constexpr Setting<unsigned> kReduceWaitingPeriod{"Audio", "jbReduceWaitingPeriod", 250};
constexpr Setting<bool> kDeleteOnReduction{"Audio", "jbDeleteOnReduction", true};
constexpr Setting<int> kCaptureBufferSize{"Audio", "driverCaptureBufferSize", 0};
constexpr Setting<int> kPlaybackBufferSize{"Audio", "driverPlaybackBufferSize", 0};
constexpr Setting<unsigned> kManagerType{"Audio", "audioManagerType", static_cast<int>(AudioManagerType::MobileIO)};
constexpr Setting<std::string> kFileManagerName{"Audio", "audioManagerName", "FileIO"};
constexpr Setting<std::string> kInputFile{"Audio", "inputFile", ""};
constexpr Setting<std::string> kOutputFile{"Audio", "outputFile", ""};

Setting<int> SamplingRateFor(CodecType codec) {
    return {"Audio", "codecSamplingRate", codec == CodecType::G722 ? 16000 : 24000};
}

}  // namespace

IClientConfig::ENetworkQuality IClientConfig::GetNetworkQuality() const {
    return Read(kNetworkQuality);
}

bool IClientConfig::SetNetworkQuality(ENetworkQuality quality) {
    kNetworkQuality.Write(*GetConfig(), quality);
    return true;
}

CodecType IClientConfig::GetCodecTypeFromValue(int value) {
    switch (const auto codec = static_cast<CodecType>(value)) {
        case CodecType::G722:
        case CodecType::Pcm:
        case CodecType::WavPack:
        case CodecType::Speex:
        case CodecType::Opus:
            return codec;
    }
    FC_LOG(2, "Collections", "GetCodecTypeFromValue() codec type stored in config NOT supported, using default !!");
    return CodecType::Pcm;
}

CodecType IClientConfig::GetCodecType() const {
    return GetCodecTypeFromValue(Read(kCodec));
}

bool IClientConfig::SetCodecType(CodecType codec) {
    if (codec == GetCodecType()) return false;
    kCodec.Write(*GetConfig(), static_cast<int>(codec));
    return true;
}

int IClientConfig::GetCodecSamplingRate() const {
    return Read(SamplingRateFor(GetCodecType()));
}

bool IClientConfig::SetCodecSamplingRate(int rate) {
    return SamplingRateFor(GetCodecType()).Update(*GetConfig(), rate);
}

unsigned IClientConfig::GetMinimumJitter() const {
    return Read(kMinimumJitter);
}

unsigned IClientConfig::GetExpectedJitter() const {
    return Read(kExpectedJitter);
}

unsigned IClientConfig::GetMaximumJitterBuffer() const {
    return Read(kMaximumBuffer);
}

unsigned IClientConfig::GetJitterBufferReduceWaitingPeriod() const {
    return Read(kReduceWaitingPeriod);
}

bool IClientConfig::IsJitterBufferDeleteOnReduction() const {
    return Read(kDeleteOnReduction);
}

JitterBufferParameters IClientConfig::GetJitterBufferParameters() const {
    return {GetMinimumJitter(), GetExpectedJitter(), GetMaximumJitterBuffer(), GetJitterBufferReduceWaitingPeriod(),
            IsJitterBufferDeleteOnReduction()};
}

bool IClientConfig::SetJitterBufferParameters(const JitterBufferParameters& wanted) {
    if (wanted == GetJitterBufferParameters()) return false;

    const auto [low, high] = std::minmax(
        {std::min(wanted.minJitterInMs, kJitterLimitInMs), std::min(wanted.maxJitterBufferInMs, kJitterLimitInMs)});
    const bool inRange = wanted.expJitterInMs >= low && wanted.expJitterInMs <= high;

    const auto store = GetConfig();
    kMinimumJitter.Write(*store, low);
    kExpectedJitter.Write(*store, inRange ? wanted.expJitterInMs : (low + high) / 2);
    kMaximumBuffer.Write(*store, high);
    kReduceWaitingPeriod.Write(*store, wanted.reduceWaitingPeriod);
    kDeleteOnReduction.Write(*store, wanted.deleteOnReduction);
    return true;
}

int IClientConfig::GetAudioDriverCaptureBufferSize() const {
    return Read(kCaptureBufferSize);
}

void IClientConfig::SetAudioDriverCaptureBufferSize(int size) {
    kCaptureBufferSize.Write(*GetConfig(), size);
}

int IClientConfig::GetAudioDriverPlaybackBufferSize() const {
    return Read(kPlaybackBufferSize);
}

void IClientConfig::SetAudioDriverPlaybackBufferSize(int size) {
    kPlaybackBufferSize.Write(*GetConfig(), size);
}

AudioManagerType IClientConfig::GetAudioManagerType() const {
    return static_cast<AudioManagerType>(
        std::min(Read(kManagerType), static_cast<unsigned>(AudioManagerType::UnknownIO)));
}

std::string IClientConfig::GetAudioManagerName() const {
    static constexpr std::array kNames{"PortAudioIO", "FileIO",      "MobileIO", "SipIO",
                                       "MRDspIO",     "SimulFileIO", "UnknownIO"};
    const AudioManagerType type = GetAudioManagerType();
    return type == AudioManagerType::FileIO ? Read(kFileManagerName) : kNames.at(static_cast<std::size_t>(type));
}

void* IClientConfig::GetAudioManagerDriverHandle() const {
    if (GetAudioManagerType() != AudioManagerType::MRDspIO) return nullptr;
    const std::lock_guard lock{mutex_};
    return driverHandle_;
}

void IClientConfig::SetAudioManagerDriverHandle(void* handle) {
    if (GetAudioManagerType() != AudioManagerType::MRDspIO) return;
    const std::lock_guard lock{mutex_};
    driverHandle_ = handle;
}

std::string IClientConfig::GetInputFile() const {
    return Read(kInputFile);
}

std::string IClientConfig::GetOutputFile() const {
    return Read(kOutputFile);
}

void IClientConfig::SetInputFile(std::string_view name, bool persist) {
    if (persist) kInputFile.Write(*GetConfig(), name);
}

void IClientConfig::SetOutputFile(std::string_view name, bool persist) {
    if (persist) kOutputFile.Write(*GetConfig(), name);
}

bool IClientConfig::IsFileAudio() const {
    return !GetInputFile().empty() && !GetOutputFile().empty();
}
