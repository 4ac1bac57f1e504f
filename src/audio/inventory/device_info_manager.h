/// The client core's table of audio devices. Any thread.
///
/// It does not describe the computer: from the first poll on it holds one speaker and one microphone, whose two ports
/// are where calls are routed. Which real devices stand behind them is the audio library's business.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "audio/inventory/audio_device.h"
#include "client/ports/device_inventory.h"
#include "foundation/singleton.h"

class PortAudioInfoManager final : public Singleton<PortAudioInfoManager>, public DeviceInventory {
public:
    static constexpr int kSpeakerIndex = 0;
    static constexpr int kMicrophoneIndex = 1;
    static constexpr int kPortsPerDevice = 2;

    PortAudioInfoManager();

    /// The first poll fills the table and advances the transaction number; later ones change nothing. Returns 1.
    int PollDeviceConfigurationChange();

    /// True until the first poll.
    bool HasDeviceConfigurationChanged() const { return changeCount_ == kCountBeforeFirstPoll; }

    IClientAudioDeviceStatus RetrieveDeviceChangeStatus() override;
    int GetDeviceChangeCount() const override { return changeCount_; }
    int GetNumberOfDevices(int transactNbr) const override;
    int GetNumberOfHostApis() const { return HasDeviceConfigurationChanged() ? 0 : 1; }

    /// A copy with its port flags cleared; nothing for a stale transaction number or an index out of range.
    std::optional<PortAudioInternalDevice> GetDeviceInfo(int transactNbr, int devIdx) const;
    /// The first device of these names that has inputs, or outputs.
    std::optional<PortAudioInternalDevice> GetDeviceInfo(std::string_view hostApiName, std::string_view deviceName,
                                                         bool input) const;

    /// Store the device's names in the settings. False unless it has ports of that direction.
    bool SetLastInputDeviceInUse(int transactNbr, int devIdx) const;
    bool SetLastOutputDeviceInUse(int transactNbr, int devIdx) const;
    std::optional<PortAudioInternalDevice> GetLastInputDeviceInUse() const;
    std::optional<PortAudioInternalDevice> GetLastOutputDeviceInUse() const;

    std::optional<IClientAudioDeviceInfo> DescribeDevice(int transactNbr, int devIdx) const override;
    std::optional<IClientAudioDeviceInfo> DescribeLastInputDevice() const override;
    std::optional<IClientAudioDeviceInfo> DescribeLastOutputDevice() const override;

    void SetDevicePortStatus(int devIdx, int port, bool input, bool value);
    bool GetDevicePortStatus(int devIdx, int port, bool input) const;

    /// Returns how many were formed, which is none.
    static int GenerateDuplexDevices() { return 0; }

    static void ReportError(int module, int subModule, int code, int subCode);

    /// Names the configured kind of driver on standard output.
    static bool PrintHostInfo();

private:
    static constexpr int kCountBeforeFirstPoll = 111;

    std::atomic<int> changeCount_ = kCountBeforeFirstPoll;

    mutable std::mutex mutex_;  // Guards what follows.
    std::vector<PortAudioInternalDevice> devices_;
    IClientAudioDeviceStatus status_{.retrieveFailed = true};
};
