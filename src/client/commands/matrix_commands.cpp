// The commands that queue a panel or SIP message for a matrix.

#include "client/client_log.h"
#include "client/client_manager.h"

bool IClientManager::MdxUpdatekey(int connectionId, int key, int region, int value) {
    FC_LOG(8, kClientLog,
           "MdxUpdatekey() connectionId=" << connectionId << " " << key << "," << region << "=" << value);
    const IClientTask::MdxUpdateKeyAction details{key, region, value};
    return QueueOtherCallAction(connectionId, {IClientTask::MDX_UPDATE_KEY, 0, details});
}

bool IClientManager::MdxResetPanelAction(int connectionId) {
    FC_LOG(8, kClientLog, "MdxResetPanelAction() connectionId=" << connectionId);
    return QueueOtherCallAction(connectionId, {IClientTask::MDX_RESET_PANEL});
}

bool IClientManager::MdxProcessingAudio(int connectionId, bool enable) {
    FC_LOG(8, kClientLog, "MdxProcessingAudio() connectionId=" << connectionId << ", isEnabled=" << enable);
    const IClientTask::MdxProcessingAudioAction details{enable};
    return QueueOtherCallAction(connectionId, {IClientTask::MDX_PROCESSING_AUDIO, 0, details});
}

bool IClientManager::MdxDspSilenceDetection(int connectionId, bool enable) {
    FC_LOG(8, kClientLog, "MdxDspSilenceDetection() connectionId=" << connectionId << ", isEnabled=" << enable);
    const IClientTask::MdxDspSilenceDetectionAction details{enable};
    return QueueOtherCallAction(connectionId, {IClientTask::MDX_DSP_SILENCE_DETECTION, 0, details});
}

bool IClientManager::DialOutSipMessageReply(int connectionId, bool success, int reason) {
    FC_LOG(
        8, kClientLog,
        "DialOutSipMessageReply() connectionId=" << connectionId << ", success=" << success << ", reason=" << reason);
    const IClientTask::DialOutSipMessageReplyAction details{success, reason};
    return QueueOtherCallAction(connectionId, {IClientTask::DIAL_OUT_SIP_MESSAGE_REPLY, 0, details});
}

bool IClientManager::DisconnectSipCallMessageReply(int connectionId, bool success, int reason) {
    FC_LOG(8, kClientLog,
           "DisconnectSipCallMessageReply() connectionId=" << connectionId << ", success=" << success
                                                           << ", reason=" << reason);
    const IClientTask::DisconnectSipCallMessageReplyAction details{success, reason};
    return QueueOtherCallAction(connectionId, {IClientTask::DISCONNECT_SIP_CALL_MESSAGE_REPLY, 0, details});
}

bool IClientManager::NotifyIncomingSipCall(int connectionId, std::string_view callerInfo) {
    FC_LOG(8, kClientLog, "NotifyIncomingSipCall() connectionId=" << connectionId << ", callerInfo=" << callerInfo);
    const IClientTask::NotifyIncomingSipCallAction details{std::string{callerInfo}};
    return QueueOtherCallAction(connectionId, {IClientTask::NOTIFY_INCOMING_SIP_CALL, 0, details});
}

bool IClientManager::NotifyDisconnectedSipCall(int connectionId, int reason) {
    FC_LOG(8, kClientLog, "NotifyDisconnectedSipCall() connectionId=" << connectionId << ", reason=" << reason);
    const IClientTask::NotifyDisconnectedSipCallAction details{reason};
    return QueueOtherCallAction(connectionId, {IClientTask::NOTIFY_DISCONNECTED_SIP_CALL, 0, details});
}

bool IClientManager::NotifyIncomingSipDialInfo(int connectionId, std::string_view callerInfo) {
    FC_LOG(8, kClientLog, "NotifyIncomingSipDialInfo() connectionId=" << connectionId << ", callerInfo=" << callerInfo);
    const IClientTask::NotifyIncomingSipDialInfoAction details{std::string{callerInfo}};
    return QueueOtherCallAction(connectionId, {IClientTask::NOTIFY_INCOMING_SIP_DIAL_INFO, 0, details});
}

bool IClientManager::NotifyIncomingSipCliInfo(int connectionId, std::string_view callerInfo) {
    FC_LOG(8, kClientLog, "NotifyIncomingSipCliInfo() connectionId=" << connectionId << ", callerInfo=" << callerInfo);
    const IClientTask::NotifyIncomingSipCliInfoAction details{std::string{callerInfo}};
    return QueueOtherCallAction(connectionId, {IClientTask::NOTIFY_INCOMING_SIP_CLI_INFO, 0, details});
}
