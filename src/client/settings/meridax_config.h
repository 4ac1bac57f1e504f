#pragma once

#include <string>
#include <string_view>

#include "client/settings/media_options.h"
#include "client/settings/setting.h"

class IClientConfig;

/// The settings of one matrix connection, in a section of their own. Made and owned by IClientConfig, whose
/// conventions it follows. Any thread but an audio thread.
class MeridaxConfig {
public:
    using EncryptionMode = ::EncryptionMode;

    /// How good the network is, from 0 (best) to 2, or kAutomaticNetworkType. Stored and returned as given.
    using NetworkType = int;

    /// Use the type that the matrix last reported.
    static constexpr NetworkType kAutomaticNetworkType = 3;

    /// How the client describes itself to the matrix.
    struct PanelInfo {
        std::string osVersion;
        std::string appVersion;
        std::string appInfo;
    };

    MeridaxConfig(const IClientConfig& owner, unsigned index);

    /// In ms. The setter caps both ends at a second and puts them in order.
    [[nodiscard]] unsigned GetMinJitter() const;
    [[nodiscard]] unsigned GetMaxJitter() const;
    bool SetJitterRange(unsigned minimum, unsigned maximum);

    [[nodiscard]] CodecType GetCodecType() const;
    bool SetCodecType(CodecType codec);
    [[nodiscard]] std::string GetCodecString() const;
    bool SetCodecString(std::string_view text);

    /// In Hz.
    [[nodiscard]] int GetCodecSamplingRate() const;
    bool SetCodecSamplingRate(int rate);

    /// In ms.
    [[nodiscard]] int GetCodecFrameSize() const;
    bool SetCodecFrameSize(int size);

    /// The setter throws std::invalid_argument for a value that is neither mode.
    [[nodiscard]] EncryptionMode GetEncryption() const;
    bool SetEncryption(EncryptionMode mode);

    /// 0 to 5; any other level counts as 0.
    [[nodiscard]] LossProtectionMode GetLossProtectionLevel() const;
    bool SetLossProtectionLevel(LossProtectionMode level);

    /// The silence detector's periods, in ms.
    [[nodiscard]] unsigned GetAdaptivePeriod() const;
    bool SetAdaptivePeriod(unsigned period);
    [[nodiscard]] unsigned GetSignalDeadband() const;
    bool SetSignalDeadband(unsigned deadband);
    [[nodiscard]] unsigned GetSilenceDeadband() const;
    bool SetSilenceDeadband(unsigned deadband);

    [[nodiscard]] PanelInfo GetPanelInfo() const;
    bool SetPanelInfo(std::string_view osVersion, std::string_view appVersion, std::string_view appInfo);

    /// In seconds.
    [[nodiscard]] unsigned GetVoipNetworkTimeout() const;
    bool SetVoipNetworkTimeout(unsigned timeout);

    [[nodiscard]] NetworkType GetNetworkType() const;
    bool SetNetworkType(NetworkType type);
    [[nodiscard]] NetworkType GetLastReceivedNetworkType() const;
    bool SetLastReceivedNetworkType(NetworkType type);

private:
    // These take a setting without a section and apply it to this connection's.
    template <class T>
    T Read(Setting<T> setting) const;
    template <class T>
    void Write(Setting<T> setting, typename Setting<T>::Argument value);
    template <class T>
    bool Update(Setting<T> setting, typename Setting<T>::Argument value, std::string_view logText = {});

    [[nodiscard]] unsigned JitterEntry(std::size_t index) const;

    const IClientConfig& owner_;
    const std::string section_;
};
