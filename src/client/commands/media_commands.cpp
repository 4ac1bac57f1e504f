// The commands that act at once on the media of a connection's call.

#include "client/client_log.h"
#include "client/client_manager.h"

bool IClientManager::ControlCall(int connectionId, std::string_view command,
                                 const std::function<void(CallControl&)>& control) {
    std::shared_ptr<CallControl> call;
    const bool isLive = UseTask(connectionId, [&](IClientTask& task) {
        if (IvpSide* ivp = ivp_) call = ivp->FindConnection(task.GetIvpToken());
    });
    if (call) {
        control(*call);
    } else if (isLive) {
        FC_LOG(8, kClientLog,
               "IClientManager::" << command << "() taskId=" << connectionId << " connection is NULL !!");
    }
    return isLive;
}

bool IClientManager::PauseMedia(int connectionId, Direction direction) {
    if (ControlCall(connectionId, "PauseMedia", [&](CallControl& call) { call.PauseMedia(direction); })) return true;
    LogTaskNotFound(2, "PauseMedia", connectionId);
    return false;
}

bool IClientManager::ResumeMedia(int connectionId, Direction direction) {
    if (ControlCall(connectionId, "ResumeMedia", [&](CallControl& call) { call.ResumeMedia(direction); })) return true;
    LogTaskNotFound(2, "ResumeMedia", connectionId);
    return false;
}

void IClientManager::SetSilenceDetectParameters(int connectionId, const CallControl::SilenceDetection& parameters) {
    ControlCall(connectionId, "SetSilenceDetectParameters",
                [&](CallControl& call) { call.SetSilenceDetectParameters(parameters); });
}

void IClientManager::SetAudioGains(int connectionId, short inputGain, short outputGain) {
    ControlCall(connectionId, "SetAudioGains", [&](CallControl& call) {
        call.SetInputGain(inputGain);
        call.SetOutputGain(outputGain);
    });
}

void IClientManager::SetAudioGainOffsets(int connectionId, short inputOffset, short outputOffset) {
    ControlCall(connectionId, "SetAudioGainOffsets", [&](CallControl& call) {
        call.SetInputGainOffset(inputOffset);
        call.SetOutputGainOffset(outputOffset);
    });
}

void IClientManager::ResetEchoCancel(int connectionId, int value) {
    ControlCall(connectionId, "ResetEchoCancel", [&](CallControl& call) { call.ResetEchoCancel(value); });
}

void IClientManager::UpdateEchoCancel(int connectionId, const CallControl::EchoCancelUpdate& update) {
    ControlCall(connectionId, "UpdateEchoCancel", [&](CallControl& call) { call.UpdateEchoCancel(update); });
}

void IClientManager::SetFFTDetectionParameters(int connectionId, bool enable) {
    ControlCall(connectionId, "SetFFTDetectionParameters",
                [&](CallControl& call) { call.SetFFTDetectionParameters(enable); });
}

IClientConnectionStatistics IClientManager::GetStatistics(int connectionId) {
    FC_LOG(64, kClientLog, "GetStatistics() connectionId=" << connectionId);
    IClientConnectionStatistics statistics;
    UseTask(connectionId, [&](IClientTask& task) {
        // Only the loop gets a task this far, and it does not run before Init.
        if (task.GetTaskStatus() != IClientTask::TaskStatus_CallInProgress) return;
        statistics = ivp_.load()->GetStatistics(task.GetDataConnectionToken());
    });
    return statistics;
}

void IClientManager::MuteOutgoingAudio(bool mute) {
    const std::lock_guard lock{muteMutex_};
    isOutgoingAudioMuted_ = mute;
    if (IvpSide* ivp = ivp_) ivp->MuteOutgoingAudio(mute);
}
