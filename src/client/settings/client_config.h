#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "client/settings/media_options.h"
#include "client/settings/meridax_config.h"
#include "client/settings/setting.h"
#include "foundation/singleton.h"

class CredentialStore;

/// The driver that connects calls to sound.
enum class AudioManagerType : int { PortAudioIO, FileIO, MobileIO, SipIO, MRDspIO, SimulFileIO, UnknownIO };

/// The client's settings: typed access to the store behind iclient.ini. Reach it through
/// Singleton<IClientConfig>::Instance().
///
/// Nothing is cached, and reading never writes a default into the file. A setter that returns bool tells whether it
/// wrote. Any thread but an audio thread.
class IClientConfig : public Singleton<IClientConfig> {
public:
    using ENetworkQuality = int;
    using PanelType = int;
    using LoginSpecificPanelType = int;
    enum class SipMediaDirection : int { In, Out };

    /// The default of both panel types. As the log-on's own panel type it stands for "use the panel type".
    static constexpr PanelType kDefaultPanelType = 0x8012;

    IClientConfig();
    ~IClientConfig() override;

    /// Hands over the store, or replaces it. A store that is replaced lives until the accessors using it return.
    void SetConfig(std::shared_ptr<FCConfig> store);

    /// The store. It is a programming error to ask for it, or for any setting, before SetConfig.
    [[nodiscard]] std::shared_ptr<FCConfig> GetConfig() const;

    /// Sets any key by name, for the host. The password goes through SetPassword and never reaches the file.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    /// The settings of one matrix connection, made on first use and kept for good. The client uses index 0.
    MeridaxConfig& GetMeridaxConfig(unsigned index = 0);

    static std::string GetSoftwareVersion(char /*separator*/ = '.') { return "2.8.0.1"; }
    static int GetVersionMajor() { return 1; }
    static int GetVersionMinor() { return 0; }
    static int GetVersionBuildType() { return 0; }
    static int GetVersionBuildNumber() { return 1; }

    // The settings that are stored and returned as they are: each row of the table makes a getter and, if it names
    // one, a setter that writes only a changed value.
#define READ_ONLY(Type, section, key, fallback, Getter)     \
    [[nodiscard]] Type Getter() const {                     \
        return Read(Setting<Type>{section, key, fallback}); \
    }
#define READ_WRITE(Type, section, key, fallback, Getter, Setter)                  \
    READ_ONLY(Type, section, key, fallback, Getter)                               \
    bool Setter(Setting<Type>::Argument value) {                                  \
        return Setting<Type>{section, key, fallback}.Update(*GetConfig(), value); \
    }
#include "client/settings/plain_settings.def"
#undef READ_WRITE
#undef READ_ONLY

    // The store's default section

    [[nodiscard]] int GetThrowFileCount() const;
    [[nodiscard]] std::string GetThrowFileName() const;
    [[nodiscard]] int GetThrowFileMaxSize() const;

    // [Settings]

    /// The mask of log levels. The first read stores it.
    [[nodiscard]] unsigned GetTraceLevel() const;
    void SetTraceLevel(unsigned mask);

    [[nodiscard]] PanelType GetPanelType() const;
    void SetPanelType(PanelType type);
    [[nodiscard]] LoginSpecificPanelType GetLoginSpecificPanelType() const;
    void SetLoginSpecificPanelType(LoginSpecificPanelType type);

    /// The device selected in this process, else the stored one.
    [[nodiscard]] std::string GetSelectedPlayerSoundDevice() const;
    [[nodiscard]] std::string GetSelectedRecorderSoundDevice() const;
    [[nodiscard]] std::string GetSelectedPlayerSoundDeviceB() const;
    [[nodiscard]] std::string GetSelectedRecorderSoundDeviceB() const;
    void SelectPlayerSoundDevice(std::string_view name, bool persist);
    void SelectRecorderSoundDevice(std::string_view name, bool persist);

    // [General]

    /// The password lives in the credential store, and both calls wait for that. One found in the file is moved there.
    [[nodiscard]] std::string GetPassword();
    void SetPassword(std::string_view password);

    // [Connection]

    /// An empty setting gives one empty entry.
    [[nodiscard]] std::vector<std::string> GetIvpBaseListenInterfaces() const;

    /// The texts before and after the first colon of "address:port".
    [[nodiscard]] std::string GetLoginServerIP() const;
    [[nodiscard]] std::string GetLoginServerPort() const;
    [[nodiscard]] std::string GetMediaServerIP() const;
    [[nodiscard]] std::string GetMediaServerPort() const;

    /// What a user chose for one conference, under the key [prefix.]configKey.conf.<conference>.volume or .priority.
    [[nodiscard]] int GetUserConfVolume(std::string_view prefix, std::string_view configKey,
                                        std::uint32_t conference) const;
    bool SetUserConfVolume(std::string_view prefix, std::string_view configKey, std::uint32_t conference, int volume);
    [[nodiscard]] int GetUserConfPriority(std::string_view prefix, std::string_view configKey,
                                          std::uint32_t conference) const;
    bool SetUserConfPriority(std::string_view prefix, std::string_view configKey, std::uint32_t conference,
                             int priority);

    /// 0 to 3, and at most 1 with linear PCM.
    [[nodiscard]] LossProtectionMode GetLossProtectionLevel() const;
    bool SetLossProtectionLevel(LossProtectionMode level);

    [[nodiscard]] EncryptionMode GetEncryption() const;
    bool SetEncryption(EncryptionMode mode);

    // [Audio]

    [[nodiscard]] ENetworkQuality GetNetworkQuality() const;
    bool SetNetworkQuality(ENetworkQuality quality);

    /// Linear PCM, and a line in the log, for a number that names no codec.
    static CodecType GetCodecTypeFromValue(int value);
    [[nodiscard]] CodecType GetCodecType() const;
    bool SetCodecType(CodecType codec);

    /// In Hz. The default depends on the codec.
    [[nodiscard]] int GetCodecSamplingRate() const;
    bool SetCodecSamplingRate(int rate);

    [[nodiscard]] unsigned GetMinimumJitter() const;
    [[nodiscard]] unsigned GetExpectedJitter() const;
    [[nodiscard]] unsigned GetMaximumJitterBuffer() const;
    [[nodiscard]] unsigned GetJitterBufferReduceWaitingPeriod() const;
    [[nodiscard]] bool IsJitterBufferDeleteOnReduction() const;
    [[nodiscard]] JitterBufferParameters GetJitterBufferParameters() const;

    /// Caps the range at a second, puts its ends in order and moves an expected jitter outside it to its middle.
    bool SetJitterBufferParameters(const JitterBufferParameters& wanted);

    /// In ms.
    [[nodiscard]] int GetAudioDriverCaptureBufferSize() const;
    void SetAudioDriverCaptureBufferSize(int size);
    [[nodiscard]] int GetAudioDriverPlaybackBufferSize() const;
    void SetAudioDriverPlaybackBufferSize(int size);

    [[nodiscard]] AudioManagerType GetAudioManagerType() const;
    [[nodiscard]] std::string GetAudioManagerName() const;

    /// The handle of a driver that the host supplies. Kept, and given out, only while the type is MRDspIO.
    [[nodiscard]] void* GetAudioManagerDriverHandle() const;
    void SetAudioManagerDriverHandle(void* handle);

    /// The getters read the store, so a name that is not persisted has no effect.
    [[nodiscard]] std::string GetInputFile() const;
    [[nodiscard]] std::string GetOutputFile() const;
    void SetInputFile(std::string_view name, bool persist);
    void SetOutputFile(std::string_view name, bool persist);
    [[nodiscard]] bool IsFileAudio() const;

    /// Stores what the next matrix or server call is set up with. True if anything changed.
    bool SetAndValidateConnectionParameters(bool isMatrix, const ConnectionParameters& wanted);

    /// Stores the audio processing, which both kinds of call share. True if anything changed.
    bool SetAndValidateAudioProcessingParameters(bool isMatrix, const AudioProcessingParameters& wanted);

    // [Sip]

    /// These three give 0, 1 or 2.
    [[nodiscard]] int GetSipChannelDirection(int channel) const;
    [[nodiscard]] int GetSipChannelFullDuplexMode(int channel) const;
    [[nodiscard]] int GetSipNetworkMode() const;

    [[nodiscard]] std::string GetSipChannelEndPoint(int channel, SipMediaDirection direction) const;

    /// In ms. A stored 0 leaves the choice to the network mode.
    [[nodiscard]] unsigned GetSipMinJitterBuffer() const;
    bool SetpSipMinJitterBuffer(unsigned size);
    [[nodiscard]] unsigned GetSipMaxJitterBuffer() const;
    bool SetSipMaxJitterBuffer(unsigned size);

    [[nodiscard]] std::vector<std::string> GetSipCodecsEnabled() const;
    [[nodiscard]] std::vector<std::string> GetSipCodecsDisabled() const;

    // This client has no helper to configure.

    static std::string GetHelperType(bool /*primary*/) {
        return {};
    }
    static std::string GetHelperConfiguration(bool /*primary*/, std::string_view /*key*/) {
        return {};
    }
    static void SetHelperConfiguration(bool /*primary*/, std::string_view /*key*/, std::string_view /*value*/) {}

private:
    template <class T>
    [[nodiscard]] T Read(const Setting<T>& setting) const {
        return setting.Read(*GetConfig());
    }

    std::string SelectedDevice(const std::string& selection, const Setting<std::string>& stored) const;
    void SelectDevice(std::string& selection, const Setting<std::string>& stored, std::string_view name, bool persist);

    const std::unique_ptr<CredentialStore> credentials_;

    mutable std::mutex mutex_;  // Guards what follows; never held across a call of the store.
    std::shared_ptr<FCConfig> store_;
    std::map<unsigned, MeridaxConfig> matrices_;
    std::string selectedPlayer_;
    std::string selectedRecorder_;
    void* driverHandle_ = nullptr;
};
