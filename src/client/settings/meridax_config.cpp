#include "client/settings/meridax_config.h"

#include <algorithm>
#include <stdexcept>

#include "client/settings/client_config.h"
#include "foundation/log.h"
#include "foundation/strings.h"

// NOLINTNEXTLINE(bugprone-macro-parentheses): `text` is a chain of <<.
#define LOG_SETTING(text) FC_LOG(8, "Collections", "[CORE][CONFIG_MDX]" << text)

namespace {

constexpr std::string_view kEncryptionOff = "Disabled";
constexpr std::string_view kEncryptionOn = "AES";
constexpr int kMaxLossProtection = 5;

constexpr Setting<std::string> kJitter{{}, "jitter", "60-250"};
constexpr Setting<int> kCodec{{}, "codec", static_cast<int>(CodecType::G722)};
constexpr Setting<std::string> kCodecString{{}, "codecString", "G.722LL-64.00k"};
constexpr Setting<int> kSamplingRate{{}, "codecSamplingRate", 16000};
constexpr Setting<int> kFrameSize{{}, "frameSize", 16};
constexpr Setting<std::string> kEncryption{{}, "encryption", kEncryptionOff};
constexpr Setting<int> kLossProtection{{}, "lossProtectionLevel", 0};
constexpr Setting<unsigned> kAdaptivePeriod{{}, "sildectAdaptivePeriod", 800};
constexpr Setting<unsigned> kSignalDeadband{{}, "sildectSignalDeadband", 10};
constexpr Setting<unsigned> kSilenceDeadband{{}, "sildectSilenceDeadband", 400};
constexpr Setting<std::string> kOsVersion{{}, "panelOsVersion", "0.0.0"};
constexpr Setting<std::string> kAppVersion{{}, "panelAppVersion", "0.0.0"};
constexpr Setting<std::string> kAppInfo{{}, "panelAppInfo", "Panel"};
constexpr Setting<unsigned> kNetworkTimeout{{}, "networkTimeout", 20};
constexpr Setting<int> kNetworkType{{}, "networktype", MeridaxConfig::kAutomaticNetworkType};
constexpr Setting<int> kLastNetworkType{{}, "lastReceivedNetworktype", 1};

LossProtectionMode ValidLevel(int level) {
    return level < 0 || level > kMaxLossProtection ? 0 : level;
}

}  // namespace

MeridaxConfig::MeridaxConfig(const IClientConfig& owner, unsigned index)
    : owner_{owner}, section_{index == 0 ? "Meridax Config" : "Meridax Config " + UnsignedToString(index, 16)} {}

template <class T>
T MeridaxConfig::Read(Setting<T> setting) const {
    setting.section = section_;
    return setting.Read(*owner_.GetConfig());
}

template <class T>
void MeridaxConfig::Write(Setting<T> setting, typename Setting<T>::Argument value) {
    setting.section = section_;
    setting.Write(*owner_.GetConfig(), value);
}

template <class T>
bool MeridaxConfig::Update(Setting<T> setting, typename Setting<T>::Argument value, std::string_view logText) {
    setting.section = section_;
    if (!setting.Update(*owner_.GetConfig(), value)) return false;
    if (!logText.empty()) LOG_SETTING(logText << value);
    return true;
}

unsigned MeridaxConfig::JitterEntry(std::size_t index) const {
    const auto entries = TokeniseStr(Read(kJitter), ",-");
    return index < entries.size() ? static_cast<unsigned>(AsUnsigned(entries[index])) : 0;
}

unsigned MeridaxConfig::GetMinJitter() const {
    return JitterEntry(0);
}

unsigned MeridaxConfig::GetMaxJitter() const {
    return JitterEntry(1);
}

bool MeridaxConfig::SetJitterRange(unsigned minimum, unsigned maximum) {
    if (minimum == GetMinJitter() && maximum == GetMaxJitter()) return false;
    LOG_SETTING("SetJitterRange: minJitter=" << minimum << ",maxJitter=" << maximum);
    const auto [low, high] = std::minmax({std::min(minimum, kJitterLimitInMs), std::min(maximum, kJitterLimitInMs)});
    Write(kJitter, std::to_string(low) + "-" + std::to_string(high));
    return true;
}

CodecType MeridaxConfig::GetCodecType() const {
    return IClientConfig::GetCodecTypeFromValue(Read(kCodec));
}

bool MeridaxConfig::SetCodecType(CodecType codec) {
    if (codec == GetCodecType()) return false;
    Write(kCodec, static_cast<int>(codec));
    return true;
}

std::string MeridaxConfig::GetCodecString() const {
    return Read(kCodecString);
}

bool MeridaxConfig::SetCodecString(std::string_view text) {
    return Update(kCodecString, text, "codecstring:");
}

int MeridaxConfig::GetCodecSamplingRate() const {
    return Read(kSamplingRate);
}

bool MeridaxConfig::SetCodecSamplingRate(int rate) {
    return Update(kSamplingRate, rate);
}

int MeridaxConfig::GetCodecFrameSize() const {
    return Read(kFrameSize);
}

bool MeridaxConfig::SetCodecFrameSize(int size) {
    return Update(kFrameSize, size, "SetCodecFrameSize: nFrameSize=");
}

EncryptionMode MeridaxConfig::GetEncryption() const {
    return Read(kEncryption) == kEncryptionOff ? EncryptionMode::Disabled : EncryptionMode::Enabled;
}

bool MeridaxConfig::SetEncryption(EncryptionMode mode) {
    if (mode == GetEncryption()) return false;
    LOG_SETTING("SetEncryption: eMode=" << static_cast<int>(mode));
    if (mode != EncryptionMode::Disabled && mode != EncryptionMode::Enabled) {
        throw std::invalid_argument{"Encryption Mode not supported"};
    }
    Write(kEncryption, mode == EncryptionMode::Enabled ? kEncryptionOn : kEncryptionOff);
    return true;
}

LossProtectionMode MeridaxConfig::GetLossProtectionLevel() const {
    return ValidLevel(Read(kLossProtection));
}

bool MeridaxConfig::SetLossProtectionLevel(LossProtectionMode level) {
    LOG_SETTING("SetLossProtectionLevel: nLevel=" << level);
    if (level == GetLossProtectionLevel()) return false;
    Write(kLossProtection, ValidLevel(level));
    return true;
}

unsigned MeridaxConfig::GetAdaptivePeriod() const {
    return Read(kAdaptivePeriod);
}

bool MeridaxConfig::SetAdaptivePeriod(unsigned period) {
    return Update(kAdaptivePeriod, period, "SetAdaptivePeriod: theAdaptivePeriod=");
}

unsigned MeridaxConfig::GetSignalDeadband() const {
    return Read(kSignalDeadband);
}

bool MeridaxConfig::SetSignalDeadband(unsigned deadband) {
    return Update(kSignalDeadband, deadband, "SetSignalDeadband: theSignalDeadband=");
}

unsigned MeridaxConfig::GetSilenceDeadband() const {
    return Read(kSilenceDeadband);
}

bool MeridaxConfig::SetSilenceDeadband(unsigned deadband) {
    return Update(kSilenceDeadband, deadband, "SetSilenceDeadband: theSilenceDeadband=");
}

MeridaxConfig::PanelInfo MeridaxConfig::GetPanelInfo() const {
    return {Read(kOsVersion), Read(kAppVersion), Read(kAppInfo)};
}

bool MeridaxConfig::SetPanelInfo(std::string_view osVersion, std::string_view appVersion, std::string_view appInfo) {
    LOG_SETTING("SetPanelInfo: os(" << osVersion << ") app(" << appVersion << ") info(" << appInfo);
    Write(kAppVersion, appVersion);
    Write(kOsVersion, osVersion);
    Write(kAppInfo, appInfo);
    return true;
}

unsigned MeridaxConfig::GetVoipNetworkTimeout() const {
    return Read(kNetworkTimeout);
}

bool MeridaxConfig::SetVoipNetworkTimeout(unsigned timeout) {
    return Update(kNetworkTimeout, timeout);
}

MeridaxConfig::NetworkType MeridaxConfig::GetNetworkType() const {
    return Read(kNetworkType);
}

bool MeridaxConfig::SetNetworkType(NetworkType type) {
    return Update(kNetworkType, type, "SetNetworkType:" + section_ + ", ");
}

MeridaxConfig::NetworkType MeridaxConfig::GetLastReceivedNetworkType() const {
    return Read(kLastNetworkType);
}

bool MeridaxConfig::SetLastReceivedNetworkType(NetworkType type) {
    return Update(kLastNetworkType, type, "SetLastReceivedNetworkType:");
}
