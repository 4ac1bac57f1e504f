// IClientController: logging on and off.

#include <utility>

#include "audio/inventory/device_info_manager.h"
#include "client/client_manager.h"
#include "client/settings/client_config.h"
#include "controller/city_hash.h"
#include "controller/client_controller.h"
#include "controller/controller_log.h"

using enum IClientCommandIF::ConnectionType;
using enum IClientCommandIF::AudioDirection;

namespace {

constexpr int kMicrophone = PortAudioInfoManager::kMicrophoneIndex;
constexpr int kSpeaker = PortAudioInfoManager::kSpeakerIndex;

/// Whether the host authenticates a log-on of this type, through the delegate.
bool IsDelegated(IClientCommandIF::ConnectionType type) {
    return type == ConnectionType_Partyline || type == ConnectionType_IpInterface ||
           type == ConnectionType_IpInterfaceB;
}

bool IsCompatible(AppMode mode, IClientCommandIF::ConnectionType type) {
    if (mode.value == AppMode::kMixed) return true;
    return mode.UsesMatrix() ? type == ConnectionType_Meridax : IsDelegated(type);
}

}  // namespace

void IClientController::logon(const std::string& server, int port, const std::string& user, const std::string& password,
                              long connectionType) {
    const auto type = static_cast<IClientCommandIF::ConnectionType>(connectionType);
    Locked([&] {
        const auto mode = panel_.GetMode();
        if (!IsCompatible(mode, type)) {
            CONTROLLER_LOG(2, "appMode Incompatible with connectionType");
            return;
        }
        if (mode.value == AppMode::kMixed && connections_.matrix.id != kNone) return;

        if (IsDelegated(type)) {
            talkingKeys_.clear();
            panel_.cleanupState();
        }
        queuedLogons_.push_back({{server, port}, {user, password}, type});
    });
}

void IClientController::RunActions() {
    Locked([this] {
        periodicAction();
        if (queuedLogons_.empty()) return;
        doLogon(queuedLogons_.front());
        queuedLogons_.pop_front();
    });
}

void IClientController::periodicAction() {
    for (auto* connection : {&connections_.matrix, &connections_.server}) {
        if (connection->id == kNone) continue;
        const int status = core_.GetConnectionStatus(connection->id);
        if (std::exchange(connection->lastStatus, status) != status)
            CONTROLLER_LOG(32, "ConnectionStatus Changed to: " << status);
    }
    auto* reply = panel_.getReplyKeyset();
    if (periodicCycles_++ % 2 == 0 && reply) reply->periodicAction();
}

void IClientController::doLogon(const ICActionLogon& action) {
    CONTROLLER_LOG(
        1, "IClientController logon " << action.user.userName << "@" << action.server.host << " type:" << action.type);
    CONTROLLER_LOG(1, "IClientController logon server:" << action.server.host << ", port: " << action.server.port);
    const auto which = action.type == ConnectionType_Meridax ? EConnectionType::Matrix : EConnectionType::Server;
    auto& connection = connections_[which];
    userName_ = action.user.userName;
    connection.user = action.user.userName;
    connection.server = action.server.host;
    // Until an RK interface's answer asks for it.
    if (which == EConnectionType::Server) IClientConfig::Instance()->SetEncryption(EncryptionMode::Disabled);
    connection.id = IsDelegated(action.type) ? ConnectToServer(action) : ConnectLikeAPanel(action);

    const int transaction = core_.HasAudioDeviceStatusChanged().transactNbr;
    if (audioTransactionNumber_ <= 0) audioTransactionNumber_ = transaction;
    CONTROLLER_LOG(
        1, "IClientController logon AudioDevices=" << core_.GetNbrAvailableAudioDevices(audioTransactionNumber_));
    if (audioTransactionNumber_ > 0) AttachDevices(which);
}

int IClientController::ConnectToServer(const ICActionLogon& action) {
    constexpr unsigned kNetworkQuality = 2;
    serverLogonStarted_ = true;
    IClientConfig::Instance()->SetCodecType(MediaConfiguration::StoredCodec());
    userIdHash_ = static_cast<std::uint32_t>(CityHash64(userName_));

    int id = kNone;
    core_.CreateConnectionGeneric(id, {std::string{kUserPrefix} + userName_, action.user.password}, action.server,
                                  userIdHash_, action.server, action.type, {}, {}, kNetworkQuality, loginDelegate_);
    return id;
}

int IClientController::ConnectLikeAPanel(const ICActionLogon& action) {
    constexpr int kPanelType = 0x8300;
    constexpr int kPanelTypeAtLogon = 0x8000;
    constexpr ReconnectPolicy kForEver{-1, std::chrono::seconds{5}};

    auto& config = *IClientConfig::Instance();
    config.SetPanelType(kPanelType);
    CONTROLLER_LOG(1, "IClientController logon specific panel type:" << kPanelTypeAtLogon);
    config.SetLoginSpecificPanelType(kPanelTypeAtLogon);
    config.GetMeridaxConfig().SetCodecType(CodecType::G722);

    int id = kNone;
    core_.CreateConnection(id, action.user, action.server, action.server, action.type, kForEver, 0);
    return id;
}

void IClientController::AttachDevices(EConnectionType which) {
    const auto& config = *IClientConfig::Instance();
    const int id = connections_[which].id;
    const int port = static_cast<int>(which);
    if (const auto driver = config.GetAudioManagerType();
        driver == AudioManagerType::FileIO || driver == AudioManagerType::SimulFileIO) {
        core_.AttachConnectionToAudioDeviceFileIO(audioTransactionNumber_, id, AudioDirection_Capture,
                                                  config.GetInputFile());
        core_.AttachConnectionToAudioDeviceFileIO(audioTransactionNumber_, id, AudioDirection_Playback,
                                                  config.GetOutputFile());
    } else {
        core_.AttachConnectionToAudioDevice(audioTransactionNumber_, id, kMicrophone, port, AudioDirection_Capture);
        core_.AttachConnectionToAudioDevice(audioTransactionNumber_, id, kSpeaker, port, AudioDirection_Playback);
    }
}

void IClientController::DetachDevices(EConnectionType which) {
    const int id = connections_[which].id;
    if (id == kNone || audioTransactionNumber_ <= 0) return;
    const auto detach = [&](int device, int port, IClientCommandIF::AudioDirection direction) {
        core_.DetachConnectionFromAudioDevice(audioTransactionNumber_, id, device, port, direction);
    };
    if (which == EConnectionType::Server &&
        IClientConfig::Instance()->GetAudioManagerType() == AudioManagerType::SimulFileIO) {
        detach(kMicrophone, 0, AudioDirection_Playback);
        detach(kMicrophone, 0, AudioDirection_Capture);
    } else {
        detach(kMicrophone, static_cast<int>(which), AudioDirection_Capture);
        detach(kSpeaker, static_cast<int>(which), AudioDirection_Playback);
    }
}

bool IClientController::logoff(bool matrixOnly) {
    return Locked([&] {
        CONTROLLER_LOG(1, "IClientController logoff");
        std::erase_if(queuedLogons_, [&](const ICActionLogon& action) {
            return !matrixOnly || action.type == ConnectionType_Meridax;
        });
        audioTransactionNumber_ = core_.HasAudioDeviceStatusChanged().transactNbr;
        if (!matrixOnly) DetachDevices(EConnectionType::Server);
        DetachDevices(EConnectionType::Matrix);

        const int matrix = connections_.matrix.id.exchange(kNone);
        connections_.matrix.online = false;
        if (matrixOnly) return core_.DestroyConnection(matrix);

        connections_.server.id = kNone;
        connections_.server.online = false;
        userIdHash_ = UINT32_MAX;
        serverLogonStarted_ = false;
        return core_.DestroyAllConnections();
    });
}

int IClientController::getConnectionStatus(EConnectionType which) const {
    const int id = connections_[which].id;
    if (id == kNone || stopped_) return -1;
    switch (const int status = core_.GetConnectionStatus(id)) {
        case IClientTask::TaskStatus_CallInProgress:
            return 1;
        case IClientTask::TaskStatus_AuthenticationFailed:
        case IClientTask::TaskStatus_CallCleared:
        case IClientTask::TaskStatus_CallSetupFailed:
            return -1;
        default:
            return status <= IClientTask::TaskStatus_ToBeReconnected ? 0 : -1;
    }
}
