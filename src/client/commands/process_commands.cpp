// The commands that concern the process as a whole: version, event handlers and settings.

#include "client/client_log.h"
#include "client/client_manager.h"
#include "client/settings/client_config.h"
#include "foundation/singleton.h"

// Answers queries and applies settings by passing them to IClientConfig: version numbers through
// static calls, the rest through the singleton. The setters give the config's answer to
// RequireReconnectionIf, which notes in isReconnectionRequired_ that a change needs a new
// connection. Events take a separate path, from OnEvent to the handlers_ list that the register
// and unregister methods edit. The version getters and the setters also call StampActivity; the
// other methods do not.
std::string IClientManager::GetVersionName() {
    StampActivity();
    return IClientConfig::GetSoftwareVersion();
}

int IClientManager::GetVersionMajor() {
    StampActivity();
    return IClientConfig::GetVersionMajor();
}

int IClientManager::GetVersionMinor() {
    StampActivity();
    return IClientConfig::GetVersionMinor();
}

int IClientManager::GetVersionBuildType() {
    StampActivity();
    return IClientConfig::GetVersionBuildType();
}

int IClientManager::GetVersionBuildNumber() {
    StampActivity();
    return IClientConfig::GetVersionBuildNumber();
}

int IClientManager::GetAudioManagerType() {
    return static_cast<int>(Singleton<IClientConfig>::Instance()->GetAudioManagerType());
}

void* IClientManager::GetAudioManagerHandle() {
    return Singleton<IClientConfig>::Instance()->GetAudioManagerDriverHandle();
}

IClientCommandIF::E_InstanceType IClientManager::GetInstanceType() {
    return instanceType_;
}

// Handlers run on the calling thread before this returns, so a slow one holds up the caller.
void IClientManager::OnEvent(const IClientEvent& event) {
    FC_LOG(32, kClientLog, "IClientManager: Received Event:" << static_cast<int>(event.type));
    handlers_.Deliver(event);
}

void IClientManager::RegisterEventHandler(IClientEventHandler* handler) {
    handlers_.Add(handler);
}

void IClientManager::UnRegisterEventHandler(IClientEventHandler* handler) {
    handlers_.Remove(handler);
}

// Raises the flag but does not lower it, so a later unchanged value cannot cancel an earlier
// change. The argument comes back as the result, which lets a setter return it directly.
bool IClientManager::RequireReconnectionIf(bool changed) {
    StampActivity();
    if (changed) isReconnectionRequired_ = true;
    return changed;
}

void IClientManager::SetMasterUserCredentials(std::string_view userName, std::uint32_t userId) {
    IClientConfig& config = *Singleton<IClientConfig>::Instance();
    FC_LOG(8, kClientLog,
           "SetMasterUserCredentials(OLD) masterUserName=" << config.GetMasterUserName()
                                                           << ", masterUserId=" << config.GetMasterUserId());
    FC_LOG(8, kClientLog, "SetMasterUserCredentials(NEW) masterUserName=" << userName << ", masterUserId=" << userId);
    // Two separate statements, because both setters must run. Joined with ||, a changed name would
    // leave the new id unstored.
    RequireReconnectionIf(config.SetMasterUserName(userName));
    RequireReconnectionIf(config.SetMasterUserId(userId));
}

bool IClientManager::SetConnectionParameters(bool isMatrix, const ConnectionParameters& parameters) {
    IClientConfig& config = *Singleton<IClientConfig>::Instance();
    return RequireReconnectionIf(config.SetAndValidateConnectionParameters(isMatrix, parameters));
}

bool IClientManager::SetAudioProcessingParameters(bool isMatrix, const AudioProcessingParameters& parameters) {
    IClientConfig& config = *Singleton<IClientConfig>::Instance();
    return RequireReconnectionIf(config.SetAndValidateAudioProcessingParameters(isMatrix, parameters));
}
