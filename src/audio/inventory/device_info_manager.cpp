/*
 * Keeps the inventory of a speaker and a microphone and answers queries about it under one mutex.
 * A poll that finds a change rebuilds the list and raises the change count. Callers fetch that
 * count with the status and pass it back with a device index, and a count that is not accepted
 * finds nothing. The devices last used are kept in the configuration by name and looked up in the
 * current list again.
 */
#include "audio/inventory/device_info_manager.h"

#include <cstdio>

#include "client/settings/client_config.h"
#include "foundation/log.h"

namespace {

constexpr const char* kModule = "Collections";
/// Settings files hold these names.
constexpr const char* kHostApi = "Android";
// In Hz. Given to both devices as a fixed value, not asked of the hardware.
constexpr long kNominalRate = 16000;

IClientConfig& Config() {
    return *IClientConfig::Instance();
}

// Each device's id is also its index in the list, so an id can be passed back as an index. The
// speaker has no inputs and the microphone no outputs, which is how later lookups tell the
// directions apart.
std::vector<PortAudioInternalDevice> RetrieveDevices() {
    using Inventory = PortAudioInfoManager;
    std::vector<PortAudioInternalDevice> devices(2);
    devices[Inventory::kSpeakerIndex].SetValues(Inventory::kSpeakerIndex, kHostApi, "Speaker", 0,
                                                Inventory::kPortsPerDevice, kNominalRate);
    devices[Inventory::kMicrophoneIndex].SetValues(Inventory::kMicrophoneIndex, kHostApi, "Microphone",
                                                   Inventory::kPortsPerDevice, 0, kNominalRate);
    return devices;
}

// Port flags are live state of the stored devices. A copy starts with all of them cleared, so they
// have to be read through GetDevicePortStatus.
PortAudioInternalDevice WithoutPortFlags(const PortAudioInternalDevice& device) {
    PortAudioInternalDevice copy;
    copy.SetValues(device.GetDeviceId(), device.GetHostApiName(), device.GetDeviceName(), device.GetMaxNbrInputs(),
                   device.GetMaxNbrOutputs(), device.GetDefaultSamplingRate());
    return copy;
}

// A device that was not found and one with invalid values give the same empty result, so callers
// need a single test.
std::optional<IClientAudioDeviceInfo> Describe(const std::optional<PortAudioInternalDevice>& device) {
    if (!device || !device->IsValid()) return std::nullopt;
    return IClientAudioDeviceInfo{device->GetDeviceId(), device->GetHostApiName(), device->GetDeviceName(),
                                  device->GetMaxNbrInputs(), device->GetMaxNbrOutputs()};
}

const char* DescribeDriver(AudioManagerType type) {
    switch (type) {
        case AudioManagerType::PortAudioIO:
            return "PortAudio Manager Configuration but not compiled with PortAudio Option!!";
        case AudioManagerType::FileIO:
            return "File IO Audio Manager!!";
        case AudioManagerType::SipIO:
            return "Sip IO Audio Manager!!";
        case AudioManagerType::MRDspIO:
            return "MRDSP IO Audio Manager!!";
        default:
            return "Other Audio Manager !!";
    }
}

}  // namespace

PortAudioInfoManager::PortAudioInfoManager() {
    FC_LOG(1, kModule, "[PAInfoMgr] Initialized");
}

// Returns 1 whether or not anything changed; the news travels through the status alone. The count
// is raised before it is stored, so 3 becomes 4 in both places. Rebuilding the list also clears
// all port flags.
int PortAudioInfoManager::PollDeviceConfigurationChange() {
    const std::lock_guard lock{mutex_};
    if (!HasDeviceConfigurationChanged()) return 1;
    devices_ = RetrieveDevices();
    status_ = {.retrieveFailed = false, .hasChanged = true, .transactNbr = ++changeCount_};
    FC_LOG(8, kModule, "IncreaseDeviceChangeCount() INCREASED device change count, cnt=" << status_.transactNbr);
    return 1;
}

// Reading uses up the change mark: a second call without a new change returns the same count with
// hasChanged false.
IClientAudioDeviceStatus PortAudioInfoManager::RetrieveDeviceChangeStatus() {
    const std::lock_guard lock{mutex_};
    const IClientAudioDeviceStatus status = status_;
    status_.hasChanged = false;
    return status;
}

// The -1 sets a count that is not accepted apart from an empty list, which would give 0.
int PortAudioInfoManager::GetNumberOfDevices(int transactNbr) const {
    const std::lock_guard lock{mutex_};
    return IsDeviceChangeCountValid(transactNbr) ? static_cast<int>(devices_.size()) : -1;
}

std::optional<PortAudioInternalDevice> PortAudioInfoManager::GetDeviceInfo(int transactNbr, int devIdx) const {
    const std::lock_guard lock{mutex_};
    if (!IsDeviceChangeCountValid(transactNbr) || devIdx < 0 || devIdx >= std::ssize(devices_)) return std::nullopt;
    return WithoutPortFlags(devices_[devIdx]);
}

// Only devices with ports in the wanted direction are compared, so "Speaker" sought as an input
// finds nothing. Both names must match exactly, and the first match wins.
std::optional<PortAudioInternalDevice> PortAudioInfoManager::GetDeviceInfo(std::string_view hostApiName,
                                                                           std::string_view deviceName,
                                                                           bool input) const {
    const std::lock_guard lock{mutex_};
    for (const auto& device : devices_) {
        const int ports = input ? device.GetMaxNbrInputs() : device.GetMaxNbrOutputs();
        if (ports > 0 && device.GetHostApiName() == hostApiName && device.GetDeviceName() == deviceName) {
            return WithoutPortFlags(device);
        }
    }
    return std::nullopt;
}

// Stores names rather than the index, so the choice can be found again in a rebuilt list. A device
// without inputs, such as the speaker, is refused and leaves the settings as they were. The lock
// is held only during the lookup, not while the configuration is written.
bool PortAudioInfoManager::SetLastInputDeviceInUse(int transactNbr, int devIdx) const {
    const auto device = DescribeDevice(transactNbr, devIdx);
    if (!device || device->maxNbrInputs == 0) return false;
    Config().SetLastInputApi(device->hostApiName);
    Config().SetLastInputDevice(device->deviceName);
    return true;
}

bool PortAudioInfoManager::SetLastOutputDeviceInUse(int transactNbr, int devIdx) const {
    const auto device = DescribeDevice(transactNbr, devIdx);
    if (!device || device->maxNbrOutputs == 0) return false;
    Config().SetLastOutputApi(device->hostApiName);
    Config().SetLastOutputDevice(device->deviceName);
    return true;
}

// Empty when the stored names match no current device with inputs.
std::optional<PortAudioInternalDevice> PortAudioInfoManager::GetLastInputDeviceInUse() const {
    return GetDeviceInfo(Config().GetLastInputApi(), Config().GetLastInputDevice(), true);
}

std::optional<PortAudioInternalDevice> PortAudioInfoManager::GetLastOutputDeviceInUse() const {
    return GetDeviceInfo(Config().GetLastOutputApi(), Config().GetLastOutputDevice(), false);
}

// Takes no lock of its own, as GetDeviceInfo does so and returns a copy that can be read after the
// lock is released.
std::optional<IClientAudioDeviceInfo> PortAudioInfoManager::DescribeDevice(int transactNbr, int devIdx) const {
    return Describe(GetDeviceInfo(transactNbr, devIdx));
}

std::optional<IClientAudioDeviceInfo> PortAudioInfoManager::DescribeLastInputDevice() const {
    return Describe(GetLastInputDeviceInUse());
}

std::optional<IClientAudioDeviceInfo> PortAudioInfoManager::DescribeLastOutputDevice() const {
    return Describe(GetLastOutputDeviceInUse());
}

// Changes the stored device itself, and needs no change count. An unknown index is ignored here;
// the port number and the driver are checked by the device.
void PortAudioInfoManager::SetDevicePortStatus(int devIdx, int port, bool input, bool value) {
    const std::lock_guard lock{mutex_};
    if (devIdx >= 0 && devIdx < std::ssize(devices_)) devices_[devIdx].SetPortStatus(port, input, value);
}

// An unknown index reads as false even under drivers for which each port of a known device reads
// as set.
bool PortAudioInfoManager::GetDevicePortStatus(int devIdx, int port, bool input) const {
    const std::lock_guard lock{mutex_};
    return devIdx >= 0 && devIdx < std::ssize(devices_) && devices_[devIdx].GetPortStatus(port, input);
}

// Only writes to the log; the inventory and its status stay as they are.
void PortAudioInfoManager::ReportError(int module, int subModule, int code, int subCode) {
    FC_LOG(4, kModule,
           "ReportError() - module: " << module << " subModule: " << subModule << " code: " << code
                                      << " subCode: " << subCode);
}

// Writes to standard output, not to the log, and names only the configured driver.
bool PortAudioInfoManager::PrintHostInfo() {
    std::printf(
        "\nPortAudioManager::PrintHostInfo() ---------- BEGIN ----------\n\t%s"
        "\nPortAudioManager::PrintHostInfo() ---------- END   ----------",
        DescribeDriver(Config().GetAudioManagerType()));
    return true;
}
