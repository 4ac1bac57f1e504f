#pragma once

#include <optional>
#include <string>

/// Whether the table of audio devices has changed.
struct IClientAudioDeviceStatus {
    /// The last reading of the table failed.
    bool retrieveFailed = false;

    /// The table has changed since the status was last taken.
    bool hasChanged = false;

    /// The current transaction number.
    int transactNbr = 0;
};

/// One audio device. The default value stands for "no such device".
struct IClientAudioDeviceInfo {
    int devIdx = -1;
    std::string hostApiName = {};
    std::string deviceName = {};
    int maxNbrInputs = 0;
    int maxNbrOutputs = 0;

    bool operator==(const IClientAudioDeviceInfo&) const = default;
};

/// The table of audio devices. An index is good only under the transaction number, the count of the table's changes,
/// with which it was learnt.
///
/// Any thread; the manager holds no lock while it asks.
class DeviceInventory {
public:
    virtual ~DeviceInventory() = default;

    /// Clears the changed flag.
    virtual IClientAudioDeviceStatus RetrieveDeviceChangeStatus() = 0;

    /// The current transaction number.
    virtual int GetDeviceChangeCount() const = 0;
    bool IsDeviceChangeCountValid(int transactNbr) const { return transactNbr == GetDeviceChangeCount(); }

    /// -1 for a stale transaction number.
    virtual int GetNumberOfDevices(int transactNbr) const = 0;

    /// Nothing for a stale transaction number, an index out of range, or a device that is not valid.
    virtual std::optional<IClientAudioDeviceInfo> DescribeDevice(int transactNbr, int devIdx) const = 0;

    /// The device that the settings name as the last one in use; nothing when it is gone or not valid.
    virtual std::optional<IClientAudioDeviceInfo> DescribeLastInputDevice() const = 0;
    virtual std::optional<IClientAudioDeviceInfo> DescribeLastOutputDevice() const = 0;
};
