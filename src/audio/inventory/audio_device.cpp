/*
 * Holds the values of one device and a flag for each of its ports. The flag lists also give the
 * port counts by their length, and the configured driver decides whether the flags are used at
 * all.
 */
#include "audio/inventory/audio_device.h"

#include <algorithm>

#include "client/settings/client_config.h"

namespace {

constexpr long kRateLimit = 200000;

// Asked anew at each access, so the answer follows the current setting.
bool DriverKeepsPortFlags() {
    const AudioManagerType type = IClientConfig::Instance()->GetAudioManagerType();
    return type == AudioManagerType::FileIO || type == AudioManagerType::SipIO || type == AudioManagerType::MRDspIO;
}

}  // namespace

void PortAudioInternalDevice::SetValues(int id, std::string hostApiName, std::string deviceName, int maxInputs,
                                        int maxOutputs, long rate) {
    id_ = id;
    hostApiName_ = std::move(hostApiName);
    deviceName_ = std::move(deviceName);
    rate_ = rate;
    // A negative count becomes 0, which makes a device without ports in that direction.
    inputPorts_.assign(std::max(maxInputs, 0), false);
    outputPorts_.assign(std::max(maxOutputs, 0), false);
}

bool PortAudioInternalDevice::IsValid() const {
    const bool hasPorts = !inputPorts_.empty() || !outputPorts_.empty();
    return id_ >= 0 && !hostApiName_.empty() && !deviceName_.empty() && hasPorts && rate_ > 0 && rate_ < kRateLimit;
}

void PortAudioInternalDevice::SetPortStatus(int port, bool input, bool value) {
    auto& ports = input ? inputPorts_ : outputPorts_;
    if (DriverKeepsPortFlags() && port >= 0 && port < std::ssize(ports)) ports[port] = value;
}

// Under a driver that keeps no flags, even a port number out of range reads as set; otherwise it
// reads as clear.
bool PortAudioInternalDevice::GetPortStatus(int port, bool input) const {
    const auto& ports = input ? inputPorts_ : outputPorts_;
    return !DriverKeepsPortFlags() || (port >= 0 && port < std::ssize(ports) && ports[port]);
}
