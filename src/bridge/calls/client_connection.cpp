/*
 * Gives an IVP connection the client's own settings. CreateConnection() builds one and registers
 * it with the manager, and Initialize() copies the media settings from the client configuration.
 * That copy is made once per call of Initialize(), whereas the volume priority is read anew at
 * each change of volume.
 */
#include "bridge/calls/client_connection.h"

#include "bridge/bridge_log.h"
#include "calls/ivp_manager.h"
#include "client/settings/client_config.h"

// Returns the connection already registered with the manager, but does not call Initialize()
// itself.
std::shared_ptr<IVPConnection> IClientIVPConnection::CreateConnection(IVPManager& manager, IVPProcessorAction& action) {
    auto connection = std::make_shared<IClientIVPConnection>(manager, action);
    manager.AddConnection(connection);
    return connection;
}

IClientIVPConnection::IClientIVPConnection(IVPManager& manager, IVPProcessorAction& action)
    : IVPConnection(manager, action) {
    BRIDGE_LOG(8, "Creating IClientIVPConnection");
}

IClientIVPConnection::~IClientIVPConnection() {
    BRIDGE_LOG(8, "~IClientIVPConnection()");
}

bool IClientIVPConnection::Initialize() {
    IVPConnection::Initialize();

    const auto& config = *IClientConfig::Instance();
    // Braced initialisation rejects an implicit conversion from unsigned to 16 bits, hence the
    // cast. It keeps the low 16 bits, so 70000 would become 4464.
    const auto narrow = [](unsigned value) { return static_cast<std::uint16_t>(value); };
    // Replaces the whole struct after the base has run, so a field not named here gets its
    // default. The names must follow the order in which the struct declares them.
    mediaSettings = {
        .jitterBufferMinimum = narrow(config.GetMinimumJitter()),
        .jitterBufferExpected = narrow(config.GetExpectedJitter()),
        .jitterBufferMaximum = narrow(config.GetMaximumJitterBuffer()),
        .jitterBufferReduceWaitingPeriod = narrow(config.GetJitterBufferReduceWaitingPeriod()),
        .jitterBufferReduceByAutoDelete = config.IsJitterBufferDeleteOnReduction(),
        .silenceDetection = config.IsSilenceDetectionEnabled(),
        .silenceSuppression = config.IsSilenceSuppressionEnabled(),
        .codecSilenceSuppression = config.IsCodecSilenceSuppressionEnabled(),
        .silenceDetectionThreshold = narrow(config.GetSilenceDetectionThreshold()),
        .adaptivePeriod = narrow(config.GetAdaptivePeriod()),
        .signalDeadband = narrow(config.GetSignalDeadband()),
        .silenceDeadband = narrow(config.GetSilenceDeadband()),
        .voiceActivityDetection = config.IsVADEnabled(),
        .automaticGainControl = config.IsAutoGainControlEnabled(),
        .noiseFilter = config.IsNoiseFilterEnabled(),
        .echoCancel = config.IsEchoCancelEnabled(),
        .packetEnergyAlwaysNonZero = config.IsTxPacketEnergyAlwaysNonZero(),
    };
    return true;
}

void IClientIVPConnection::SetVolumeForIncomingUser(const Presence::ParticipantKey& user,
                                                    const Presence::ConferenceKey& conference, std::int16_t volume) {
    // Looked up by this connection's key and the conference, not by the user, so a conference's
    // users share one priority here.
    const int priority = IClientConfig::Instance()->GetUserConfPriority("", GetConfigKey(), conference.id);
    // The ids are printed in hexadecimal; without the switch back to decimal, a volume of 16 would
    // read as 10.
    BRIDGE_LOG(16, "IClientIVPConnection::SetVolumeForIncomingUser: userId="
                       << std::hex << user.id << ", conferenceId=" << conference.id << std::dec << ", volume=" << volume
                       << ", priority=" << priority);
    ApplyVolume(user, conference, volume, priority);
}
