// The store, and the settings of the sections [Settings], [General] and [Connection] that follow a rule.

#include "client/settings/client_config.h"

#include <algorithm>
#include <utility>

#include "client/settings/credential_store.h"
#include "foundation/check.h"
#include "foundation/log.h"
#include "foundation/settings/config.h"
#include "foundation/strings.h"

namespace {

using TextSetting = Setting<std::string>;

constexpr Setting<int> kPanelType{"Settings", "panelType", IClientConfig::kDefaultPanelType};
constexpr Setting<int> kLoginPanelType{"Settings", "loginSpecificPanelType", IClientConfig::kDefaultPanelType};
constexpr TextSetting kPlayer{"Settings", "playSoundDevice", "/dev/pcmpnwin"};
constexpr TextSetting kPlayerB{"Settings", "playSoundDeviceB", "/dev/pcmpnwinext"};
constexpr TextSetting kRecorder{"Settings", "recordSoundDevice", "/dev/pcmrnwout"};
constexpr TextSetting kRecorderB{"Settings", "recordSoundDeviceB", "/dev/pcmrnwoutext"};
constexpr TextSetting kPassword{"General", "password", ""};
constexpr TextSetting kListenInterfaces{"Connection", "ivpBaseListenInterfaces", ""};
constexpr Setting<int> kLossProtection{"Connection", "lossProtectionLevel", 0};
constexpr Setting<int> kEncryption{"Connection", "encryption", 0};

constexpr int kMaxLossProtection = 3;
constexpr int kMaxPcmLossProtection = 1;
constexpr int kDefaultConferenceVolume = 10000;

std::string Logged(std::string_view getter, std::string device) {
    FC_LOG(8, "Collections", getter << ':' << device);
    return device;
}

std::string AddressOf(const std::string& server) {
    return server.substr(0, server.find(':'));
}

std::string PortOf(const std::string& server) {
    const auto colon = server.find(':');
    return colon == std::string::npos ? "" : server.substr(colon + 1);
}

std::string ConferenceSettingKey(std::string_view prefix, std::string_view configKey, std::uint32_t conference,
                                 std::string_view what) {
    std::string key{prefix};
    if (!key.empty()) key += '.';
    return key.append(configKey).append(".conf.").append(std::to_string(conference)).append(".").append(what);
}

}  // namespace

IClientConfig::IClientConfig() : credentials_{std::make_unique<CredentialStore>()} {}

IClientConfig::~IClientConfig() = default;

void IClientConfig::SetConfig(std::shared_ptr<FCConfig> store) {
    // The old store writes its file as it goes, which is after the lock has been released.
    const std::lock_guard lock{mutex_};
    store_.swap(store);
}

std::shared_ptr<FCConfig> IClientConfig::GetConfig() const {
    const std::lock_guard lock{mutex_};
    FC_CHECK(store_ != nullptr);
    return store_;
}

void IClientConfig::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    if (Trim(section) == kPassword.section && Trim(key) == kPassword.key) {
        SetPassword(value);
    } else {
        GetConfig()->SetString(section, key, value);
    }
}

MeridaxConfig& IClientConfig::GetMeridaxConfig(unsigned index) {
    const std::lock_guard lock{mutex_};
    return matrices_.try_emplace(index, *this, index).first->second;
}

int IClientConfig::GetThrowFileCount() const {
    return static_cast<int>(GetConfig()->GetInteger("throwfile_count", 10));
}

std::string IClientConfig::GetThrowFileName() const {
    return GetConfig()->GetString("filename", "/var/log/fcLogThrow");
}

int IClientConfig::GetThrowFileMaxSize() const {
    return static_cast<int>(GetConfig()->GetInteger("throwfile_maxsize", 10'000'000));
}

unsigned IClientConfig::GetTraceLevel() const {
    return GetConfig()->GetTraceLevel();
}

void IClientConfig::SetTraceLevel(unsigned mask) {
    GetConfig()->SetTraceLevel(mask);
}

IClientConfig::PanelType IClientConfig::GetPanelType() const {
    return Read(kPanelType);
}

void IClientConfig::SetPanelType(PanelType type) {
    FC_LOG(8, "Collections", "SetPanelType: " << type);
    kPanelType.Write(*GetConfig(), type);
}

IClientConfig::LoginSpecificPanelType IClientConfig::GetLoginSpecificPanelType() const {
    return Read(kLoginPanelType);
}

void IClientConfig::SetLoginSpecificPanelType(LoginSpecificPanelType type) {
    FC_LOG(8, "Collections", "SetLoginSpecificPanelType: " << type);
    kLoginPanelType.Write(*GetConfig(), type);
}

std::string IClientConfig::SelectedDevice(const std::string& selection, const TextSetting& stored) const {
    if (const std::lock_guard lock{mutex_}; !selection.empty()) return selection;
    return Read(stored);
}

void IClientConfig::SelectDevice(std::string& selection, const TextSetting& stored, std::string_view name,
                                 bool persist) {
    if (persist && name != SelectedDevice(selection, stored)) stored.Write(*GetConfig(), name);
    const std::lock_guard lock{mutex_};
    selection = name;
}

std::string IClientConfig::GetSelectedPlayerSoundDevice() const {
    return Logged("GetSelectedPlayerSoundDevice", SelectedDevice(selectedPlayer_, kPlayer));
}

std::string IClientConfig::GetSelectedRecorderSoundDevice() const {
    return Logged("GetSelectedRecorderSoundDevice", SelectedDevice(selectedRecorder_, kRecorder));
}

std::string IClientConfig::GetSelectedPlayerSoundDeviceB() const {
    return Logged("GetSelectedPlayerSoundDeviceB", Read(kPlayerB));
}

std::string IClientConfig::GetSelectedRecorderSoundDeviceB() const {
    return Logged("GetSelectedRecorderSoundDeviceB", Read(kRecorderB));
}

void IClientConfig::SelectPlayerSoundDevice(std::string_view name, bool persist) {
    SelectDevice(selectedPlayer_, kPlayer, name, persist);
}

void IClientConfig::SelectRecorderSoundDevice(std::string_view name, bool persist) {
    SelectDevice(selectedRecorder_, kRecorder, name, persist);
}

std::string IClientConfig::GetPassword() {
    const auto store = GetConfig();
    auto password = credentials_->Load(store->GetPath());
    if (const std::string inFile = kPassword.Read(*store); !inFile.empty()) {
        if (!password) credentials_->Save(store->GetPath(), password.emplace(inFile));
        kPassword.Write(*store, "");
    }
    return password.value_or("");
}

void IClientConfig::SetPassword(std::string_view password) {
    const auto store = GetConfig();
    if (credentials_->Load(store->GetPath()).value_or("") != password) {
        credentials_->Save(store->GetPath(), std::string{password});
    }
    kPassword.Update(*store, "");
}

std::vector<std::string> IClientConfig::GetIvpBaseListenInterfaces() const {
    return TokeniseStr(Read(kListenInterfaces), ",");
}

std::string IClientConfig::GetLoginServerIP() const {
    return AddressOf(GetLoginServer());
}

std::string IClientConfig::GetLoginServerPort() const {
    return PortOf(GetLoginServer());
}

std::string IClientConfig::GetMediaServerIP() const {
    return AddressOf(GetMediaServer());
}

std::string IClientConfig::GetMediaServerPort() const {
    return PortOf(GetMediaServer());
}

int IClientConfig::GetUserConfVolume(std::string_view prefix, std::string_view configKey,
                                     std::uint32_t conference) const {
    const std::string key = ConferenceSettingKey(prefix, configKey, conference, "volume");
    return Read(Setting<int>{"Connection", key, kDefaultConferenceVolume});
}

bool IClientConfig::SetUserConfVolume(std::string_view prefix, std::string_view configKey, std::uint32_t conference,
                                      int volume) {
    GetConfig()->SetInteger("Connection", ConferenceSettingKey(prefix, configKey, conference, "volume"), volume);
    return true;
}

int IClientConfig::GetUserConfPriority(std::string_view prefix, std::string_view configKey,
                                       std::uint32_t conference) const {
    const std::string key = ConferenceSettingKey(prefix, configKey, conference, "priority");
    const int priority = Read(Setting<int>{"Connection", key, 0});
    FC_LOG(8, "Collections", "GetUserConfPriority " << key << " = " << priority);
    return priority;
}

bool IClientConfig::SetUserConfPriority(std::string_view prefix, std::string_view configKey, std::uint32_t conference,
                                        int priority) {
    const std::string key = ConferenceSettingKey(prefix, configKey, conference, "priority");
    FC_LOG(8, "Collections", "SetUserConfPriority " << key << " = " << priority);
    GetConfig()->SetInteger("Connection", key, priority);
    return true;
}

LossProtectionMode IClientConfig::GetLossProtectionLevel() const {
    const int stored = Read(kLossProtection);
    const int level = stored < 0 || stored > kMaxLossProtection ? 0 : stored;
    return GetCodecType() == CodecType::Pcm ? std::min(level, kMaxPcmLossProtection) : level;
}

bool IClientConfig::SetLossProtectionLevel(LossProtectionMode level) {
    if (level == GetLossProtectionLevel()) return false;
    kLossProtection.Write(*GetConfig(), level);
    return true;
}

EncryptionMode IClientConfig::GetEncryption() const {
    return Read(kEncryption) == 0 ? EncryptionMode::Disabled : EncryptionMode::Enabled;
}

bool IClientConfig::SetEncryption(EncryptionMode mode) {
    if (mode == GetEncryption()) return false;
    kEncryption.Write(*GetConfig(), static_cast<int>(mode));
    return true;
}
