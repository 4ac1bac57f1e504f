// The commands that describe the audio devices and route a connection to them.

#include "client/client_log.h"
#include "client/client_manager.h"
#include "client/settings/client_config.h"
#include "foundation/singleton.h"

namespace {

/// Answers until Init has supplied the inventory.
class NoDevices final : public DeviceInventory {
public:
    IClientAudioDeviceStatus RetrieveDeviceChangeStatus() override { return {}; }
    int GetDeviceChangeCount() const override { return 0; }
    int GetNumberOfDevices(int transactNbr) const override { return IsDeviceChangeCountValid(transactNbr) ? 0 : -1; }
    std::optional<IClientAudioDeviceInfo> DescribeDevice(int, int) const override { return std::nullopt; }
    std::optional<IClientAudioDeviceInfo> DescribeLastInputDevice() const override { return std::nullopt; }
    std::optional<IClientAudioDeviceInfo> DescribeLastOutputDevice() const override { return std::nullopt; }
};

const char* DirectionName(IClientCommandIF::AudioDirection direction) {
    return direction == IClientCommandIF::AudioDirection_Capture ? "Capture" : "Playback";
}

void LogRouteRequest(std::string_view start, int connectionId, const IClientAudioRoute& route,
                     IClientCommandIF::AudioDirection direction) {
    FC_LOG(8, kClientLog,
           start << route.transactNbr << ", conId=" << connectionId << ", devIdx=" << route.devIdx
                 << ", portIdx=" << route.portIdx << ", dir=" << DirectionName(direction));
}

}  // namespace

DeviceInventory& IClientManager::AskDevices() {
    static NoDevices none;
    StampActivity();
    DeviceInventory* devices = devices_;
    return devices != nullptr ? *devices : none;
}

IClientAudioDeviceStatus IClientManager::HasAudioDeviceStatusChanged() {
    const IClientAudioDeviceStatus status = AskDevices().RetrieveDeviceChangeStatus();
    FC_LOG(64, kClientLog,
           "HasAudioDeviceStatusChanged()[" << status.retrieveFailed << "," << status.hasChanged << ","
                                            << status.transactNbr << "]");
    return status;
}

bool IClientManager::IsTransactionNumberValid(int transactNbr) {
    const DeviceInventory& devices = AskDevices();
    if (devices.IsDeviceChangeCountValid(transactNbr)) return true;
    FC_LOG(
        64, kClientLog,
        "IsTransactionNumberValid(" << transactNbr << "): No -- expected '" << devices.GetDeviceChangeCount() << "'");
    return false;
}

int IClientManager::GetNbrAvailableAudioDevices(int transactNbr) {
    return AskDevices().GetNumberOfDevices(transactNbr);
}

IClientAudioDeviceInfo IClientManager::GetAudioDeviceInformation(int transactNbr, int devIdx) {
    FC_LOG(16, kClientLog, "GetAudioDeviceInformation() transactNbr=" << transactNbr << ", devIdx=" << devIdx);
    return AskDevices().DescribeDevice(transactNbr, devIdx).value_or(IClientAudioDeviceInfo{});
}

IClientAudioDeviceInfo IClientManager::GetLastInputAudioDevice() {
    return AskDevices().DescribeLastInputDevice().value_or(IClientAudioDeviceInfo{});
}

IClientAudioDeviceInfo IClientManager::GetLastOutputAudioDevice() {
    return AskDevices().DescribeLastOutputDevice().value_or(IClientAudioDeviceInfo{});
}

bool IClientManager::QueueAudioRoute(int connectionId, const IClientAudioRoute& route, std::string_view command) {
    if (ChangeTask(connectionId, [&](IClientTask& task) { task.QueueAudioRouteAction(route); })) return true;
    LogTaskNotFound(8, command, connectionId);
    return false;
}

bool IClientManager::AttachConnectionToAudioDevice(int transactNbr, int connectionId, int devIdx, int portIdx,
                                                   AudioDirection direction) {
    if (connectionId == kNoConnection) return false;
    const IClientAudioRoute route{transactNbr, devIdx, portIdx, direction == AudioDirection_Playback,
                                  IClientAudioRoute::kLevelAttached};
    LogRouteRequest("AttachConnectionToAudioDevice() transactNbr=", connectionId, route, direction);
    return QueueAudioRoute(connectionId, route, "AttachConnectionToAudioDevice");
}

bool IClientManager::DetachConnectionFromAudioDevice(int transactNbr, int connectionId, int devIdx, int portIdx,
                                                     AudioDirection direction) {
    if (connectionId == kNoConnection) return false;
    const IClientAudioRoute route{transactNbr, devIdx, portIdx, direction == AudioDirection_Playback,
                                  IClientAudioRoute::kLevelDetached};
    LogRouteRequest("DetachConnectionFromAudioDevice() tractNbr=", connectionId, route, direction);
    return QueueAudioRoute(connectionId, route, "DetachConnectionFromAudioDevice");
}

bool IClientManager::AttachConnectionToAudioDeviceFileIO(int transactNbr, int connectionId, AudioDirection direction,
                                                         std::string_view fileName) {
    if (connectionId == kNoConnection) return false;
    FC_LOG(8, kClientLog,
           "AttachConnectionToAudioDeviceFileIO() transactNbr=" << transactNbr << ", conId=" << connectionId
                                                                << ", dir=" << DirectionName(direction)
                                                                << ", filname=" << fileName);
    if (fileName.empty()) {
        IClientConfig& config = *Singleton<IClientConfig>::Instance();
        if (direction == AudioDirection_Playback) config.SetOutputFile("OutFile.wav", /*persist=*/true);
        if (direction == AudioDirection_Capture) config.SetInputFile("InFile.wav", /*persist=*/true);
    }
    const IClientAudioRoute route{
        .transactNbr = transactNbr,
        .portIdx = IClientAudioRoute::kFilePort,
        .isPlayback = direction == AudioDirection_Playback,
        .level = IClientAudioRoute::kLevelAttached,
        .fileName = std::string{fileName},
    };
    return QueueAudioRoute(connectionId, route, "AttachConnectionToAudioDeviceFileIO");
}

bool IClientManager::GetConnectionAudioRouteList(int transactNbr, int connectionId, IClientAudioRouteList& routes) {
    if (connectionId == kNoConnection) return false;
    FC_LOG(8, kClientLog, "GetConnectionAudioRouteList() tractNbr=" << transactNbr << ", conId=" << connectionId);
    bool hasRoutes = false;
    if (!UseTask(connectionId, [&](IClientTask& task) { hasRoutes = task.GetCopyOfCurrentAudioRoutes(routes); })) {
        LogTaskNotFound(2, "GetConnectionAudioRouteList", connectionId);
    }
    return hasRoutes;
}

bool IClientManager::IdentifyAudioDevicePort(int devIdx, int devPortIdx, AudioDirection direction, int option) {
    StampActivity();
    FC_LOG(8, kClientLog,
           "IdentifyAudioDevicePort() - NOT SUPPORTED - devIdx=" << devIdx << ", devPortIdx=" << devPortIdx
                                                                 << ", dir=" << direction << ", option=" << option);
    return false;
}
