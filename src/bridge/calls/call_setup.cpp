// IClientIvpManager: placing and clearing the call of a task.

#include "bridge/bridge_log.h"
#include "bridge/calls/codec_rules.h"
#include "bridge/ivp_manager.h"
#include "client/settings/client_config.h"
#include "client/task/client_task.h"
#include "foundation/system/socket.h"

using enum IClientCommandIF::ConnectionType;
using enum IClientTask::TaskStatus;

namespace {

/// A matrix knows its panels by name, and takes every one for this user.
constexpr std::uint32_t kMatrixUserId = 1;
// Stays in force for Meridax calls only; the other types replace it with the configured rate.
constexpr int kMatrixSamplingRate = 16000;

// Builds the name sent to the server from a prefix for the kind of call. For user u1, a User
// connection gives "client_ivr.u1." followed by the software version, a matrix call gives
// "client_ivr.u1", and the types without a rule of their own give plain "u1".
std::string CallUserName(const ConnectionProfile& profile) {
    switch (profile.connectionType) {
        case ConnectionType_User:
            return "client_ivr." + profile.userName + "." + IClientConfig::GetSoftwareVersion();
        case ConnectionType_KalimarChannel:
            return "channel_ivr." + profile.userName + "." + IClientConfig::GetSoftwareVersion();
        default:
            return IsMatrixCall(profile.connectionType) ? "client_ivr." + profile.userName : profile.userName;
    }
}

/// Who calls whom, and with which keys.
sIVPConnectionParam Addressing(const ConnectionProfile& profile) {
    const bool matrix = IsMatrixCall(profile.connectionType);
    sIVPConnectionParam call;
    call.ConnectionType = matrix ? IVPConnectionType::Matrix : IVPConnectionType::Ivr;
    call.UserId = matrix ? kMatrixUserId : profile.userId;
    call.UserName = CallUserName(profile);
    call.DisplayName = profile.displayName;
    call.CallingName = "sessiax2";
    // Looked up by the task loop: this thread may not wait for a name server.
    call.MediaServer = ParseIpv4(profile.mediaServerAddress) ? profile.mediaServerAddress : profile.mediaServerIp;
    call.MediaServerPort = profile.mediaServerPort;
    call.EncryptionKey = profile.initialHexKey;
    call.AuthenticationKey = profile.authenticationHexKey;
    call.ForceP2PAudio = profile.connectionType == ConnectionType_IpInterfaceB;
    // A profile without a key of its own gets one from its login server and user: server s1 and
    // user u1 make "s1.u1".
    call.ConfigKey = profile.connectionConfigKey.empty() ? profile.loginServerAddress + "." + profile.userName
                                                         : profile.connectionConfigKey;
    return call;
}

}  // namespace

// Takes a task from waiting for setup to a listed call: it builds the parameters, contacts the
// server, then records the connection. A failure after the status check returns false and leaves
// the task in SettingUpCall, as nothing here moves it back.
bool IClientIvpManager::MakeCall(const std::shared_ptr<IClientTask>& task) {
    const auto profile = task->GetProfile();
    BRIDGE_LOG(8, "IClientIvpManager::MakeCall()\nParameters for ICLIENT task:\n"
                      << "\t             TaskId = " << task->GetTaskId() << "\n"
                      << "\t           UserName = " << profile.userName << "\n"
                      << "\t        DisplayName = " << profile.displayName << "\n"
                      << "\t LoginServerAddress = " << profile.loginServerAddress << "\n"
                      << "\t    LoginServerPort = " << profile.loginServerPort << "\n"
                      << "\t MediaServerAddress = " << profile.mediaServerAddress << "\n"
                      << "\t    MediaServerPort = " << profile.mediaServerPort << "\n");
    // A repeated request for a task that is already dialling or in a call ends here, before
    // anything is changed.
    if (task->GetTaskStatus() != TaskStatus_ToDoCallSetup) {
        BRIDGE_LOG(8, "IClientIvpManager::MakeCall() ERROR task in wrong status");
        return false;
    }
    task->SetTaskStatus(TaskStatus_SettingUpCall);
    InitCallEnvironment();

    const auto parameters = MakeCallParameters(profile);
    if (!parameters) return false;

    const auto connection = ContactRemoteIVP(*parameters, profile.srcCallNumber);
    if (!connection) {
        BRIDGE_LOG(2, "ContactRemoteIVP failed: " << profile.connectionType);
        return false;
    }
    BRIDGE_LOG(8, "IClientIvpManager::MakeCall() ConnectionType: " << profile.connectionType);
    // The token is set before the task is listed, so a lookup by token cannot meet the new entry
    // with an old token. It is the local call number, which also keys the call's statistics.
    task->SetDataConnectionToken(connection->GetLocalCallNumber());
    calls_->AddNewCallTask(task, connection);
    return true;
}

// Combines the profile with the settings. Returns nothing for a connection type out of range, a
// media server without an IPv4 address, or settings that the codec rules refuse.
std::optional<sIVPConnectionParam> IClientIvpManager::MakeCallParameters(const ConnectionProfile& profile) const {
    // Relies on the order of the enumerators: a new connection type is accepted only if its value
    // lies between these two.
    if (profile.connectionType < IClientCommandIF::ConnectionType_Partyline ||
        profile.connectionType > IClientCommandIF::ConnectionType_IpInterfaceB) {
        BRIDGE_LOG(4, "IClientIvpManager::MakeCall() ILLEGAL connection type, type=" << profile.connectionType);
        return std::nullopt;
    }

    auto call = Addressing(profile);
    // Generic, because the Meridax settings and the general ones are separate objects that offer
    // the same getters.
    const auto takeFrom = [&call](const auto& settings) {
        call.Encrypted = settings.GetEncryption() != EncryptionMode::Disabled;
        call.ProtectionLevel = static_cast<std::uint8_t>(settings.GetLossProtectionLevel());
        call.CodecFamily = static_cast<std::uint16_t>(settings.GetCodecType());
    };
    auto& config = *IClientConfig::Instance();
    int samplingRate = kMatrixSamplingRate;
    std::chrono::milliseconds packetDuration{};
    // Meridax calls take encryption, loss protection, codec and frame size from their own
    // settings; network quality and codec configuration keep their defaults.
    if (profile.connectionType == ConnectionType_Meridax) {
        takeFrom(config.GetMeridaxConfig());
        packetDuration = std::chrono::milliseconds{config.GetMeridaxConfig().GetCodecFrameSize()};
    } else {
        const Presence::ParticipantKey user{profile.userId};
        takeFrom(config);
        call.NetworkQuality = static_cast<std::uint8_t>(profile.networkQuality);
        samplingRate = config.GetCodecSamplingRate();
        packetDuration = GetCodecFrameDuration(user);
        // Has to follow takeFrom(), which sets the codec family that decides whether there is
        // anything to configure.
        ConfigureCodec(user, call.CodecFamily, call.CodecConfig);
    }
    BRIDGE_LOG(8, "IClientIvpManager::MakeCall() Server Name: " << profile.mediaServerAddress
                                                                << " ServerIP: " << call.MediaServer);
    BRIDGE_LOG(16, "IClientIvpManager::MakeCall() encryption " << (call.Encrypted ? "ON" : "OFF"));
    // Addressing() took either a literal address or the profile's `mediaServerIp`, so failing here
    // means that the server was given by name and no usable address is known for it.
    if (!ParseIpv4(call.MediaServer)) {
        BRIDGE_LOG(2, "IClientIvpManager::MakeCall() no address for the media server " << profile.mediaServerAddress);
        return std::nullopt;
    }

    // Runs once codec family and configuration are in place, and a refusal ends the setup before
    // the server is contacted.
    if (!ApplyCodecRules(call, samplingRate, packetDuration)) return std::nullopt;
    BRIDGE_LOG(8, "IClientIvpManager::MakeCall() " << (IsMatrixCall(profile.connectionType)
                                                           ? "ConnectionType_GenericNoAuth or ConnectionType_Meridax"
                                                           : "ConnectionType_??? is an Ivr Connection"));
    BRIDGE_LOG(8, "IClientIvpManager::MakeCall() codecFamily="
                      << call.CodecFamily << " samplingRate=" << call.SamplingRate << " frameTime=" << call.FrameTime
                      << " frameSize=" << call.FrameSize << " framesPerPacket=" << call.FramesPerPacket
                      << " bitRate=" << call.CodecConfig.bitRateKbps);
    return call;
}

void IClientIvpManager::ConfigureCodec(const Presence::ParticipantKey& /*user*/, std::uint16_t codecFamily,
                                       ivpcodecs_specific_config_& config) const {
    // Other codecs leave `config` as it was. For Opus the whole struct is replaced, so fields
    // other than the bit rate go back to their defaults.
    if (static_cast<CodecType>(codecFamily) != CodecType::Opus) return;
    config = {.bitRateKbps = static_cast<std::uint32_t>(IClientConfig::Instance()->GetCodecBitRate())};
}

std::chrono::milliseconds IClientIvpManager::GetCodecFrameDuration(const Presence::ParticipantKey& /*user*/) const {
    return std::chrono::milliseconds{IClientConfig::Instance()->GetCodecFrameDuration()};
}

// Starts the disconnect and leaves the clean-up to ClearTask(). False means that the call had
// already gone, was never listed, or refused to disconnect.
bool IClientIvpManager::HangupCall(IClientTask& task) {
    const auto status = task.GetTaskStatus();
    BRIDGE_LOG(8, "HangupCall() taskID=" << task.GetTaskId()
                                         << ", status=" << IClientTask::GetTaskStatusAsString(status) << "[" << status
                                         << "] ivpToken=" << task.GetIvpToken());
    // Set before the disconnect, and also when there is no connection left, so the task counts as
    // clearing either way.
    task.SetTaskStatus(TaskStatus_ClearingCall);
    // Not by its token, which an unanswered call lacks.
    const auto connection = calls_->GetCall(task);
    return connection && connection->Disconnect(kLocalDisconnect);
}

void IClientIvpManager::ClearTask(IClientTask& task) {
    // Must come before the token is set to 0 below, since the token is the key of the record.
    callStatistics_.Erase(task.GetDataConnectionToken());
    calls_->RemoveCallTask(task);
    task.SetIvpToken(0);
    task.SetDataConnectionToken(0);
    // Last: from here on the task loop may dial again.
    task.SetTaskStatus(TaskStatus_CallCleared);
}
