// The commands that reconnect, end, query and identify existing connections.

#include <algorithm>

#include "client/client_log.h"
#include "client/client_manager.h"
#include "client/events/bus_events.h"

namespace {

const char* TrueOrFalse(bool value) {
    return value ? "TRUE" : "FALSE";
}

void AnnounceDestroyedConnection(int connectionId) {
    PostBusEvent(fcEventCommandIVP{eIVPSubclass::ConnectionDestroyed, connectionId});
    PostBusEvent(fcEventConnectionIVP{eIVPSubclass::ConnectionDestroyed, connectionId});
}

}  // namespace

bool IClientManager::ReConnect(int connectionId) {
    FC_LOG(8, kClientLog, "ReConnect() connectionId=" << connectionId);
    return ChangeTask(connectionId, &IClientTask::SetToBeReconnected);
}

bool IClientManager::ReconnectAllConnections(bool onlyIfRequiredBySettingChange) {
    // Lowered first, so that a setting which changes meanwhile is not forgotten.
    const bool isRequired = isReconnectionRequired_.exchange(false);
    FC_LOG(8, kClientLog,
           "ReconnectAllConnections() onlyIfRequiredBySettingChange=" << TrueOrFalse(onlyIfRequiredBySettingChange)
                                                                      << ", m_bIsReconnectionRequired="
                                                                      << TrueOrFalse(isRequired));
    StampActivity();
    if (onlyIfRequiredBySettingChange && !isRequired) return false;

    {
        const std::lock_guard lock{mutex_};
        for (const ManagedTask& managed : activeTasks_) {
            const auto status = managed.task->GetTaskStatus();
            if (status == IClientTask::TaskStatus_SettingUpCall || status == IClientTask::TaskStatus_CallInProgress) {
                managed.task->SetToBeReconnected();
            }
        }
    }
    FC_LOG(8, kClientLog, "ReconnectAllConnections() induced reconnection of all tasks status \"CallInProgress\"");
    ActivateTaskProcessing_nolock();
    return true;
}

bool IClientManager::DestroyConnection(int connectionId) {
    if (connectionId == kAllConnections) {
        FC_LOG(8, kClientLog, "DestroyConnection() destroying ALL connections");
        ClearAllTasks();
        return true;
    }
    FC_LOG(8, kClientLog, "DestroyConnection() destroying connection with ID " << connectionId);
    const bool found = ChangeTask(connectionId, &IClientTask::SetToBeCleared);
    AnnounceDestroyedConnection(connectionId);
    return found;
}

bool IClientManager::DestroyAllConnections() {
    FC_LOG(8, kClientLog, "DestroyAllConnections(): Destroying ALL connections...");
    for (const int id : ClearAllTasks()) FC_LOG(16, kClientLog, "DestroyAllConnections(): Destroying task :" << id);
    return true;
}

std::vector<int> IClientManager::ClearAllTasks() {
    StampActivity();
    std::vector<int> ids;
    {
        const std::lock_guard lock{mutex_};
        for (const ManagedTask& managed : activeTasks_) {
            managed.task->SetToBeCleared();
            ids.push_back(managed.task->GetTaskId());
        }
    }
    if (!ids.empty()) ActivateTaskProcessing_nolock();
    for (const int id : ids) AnnounceDestroyedConnection(id);
    return ids;
}

void IClientManager::OnAudioDeviceDisconnect(std::span<const std::uint64_t> tokens) {
    FC_LOG(16, kClientLog, "OnAudioDeviceDisconnect() nbrTokens=" << tokens.size());
    const std::lock_guard lock{mutex_};
    for (const ManagedTask& managed : activeTasks_) {
        IClientTask& task = *managed.task;
        if (task.GetTaskStatus() == IClientTask::TaskStatus_CallInProgress &&
            std::ranges::count(tokens, task.GetIvpToken()) > 0) {
            task.SetToBeCleared();
        }
    }
}

void IClientManager::SetAuthenticateResult(int connectionId, bool authenticated) {
    WithTask(connectionId, [&](IClientTask& task) {
        if (task.GetTaskStatus() != IClientTask::TaskStatus_Authenticating) return;
        if (authenticated) {
            task.SetTaskStatus(IClientTask::TaskStatus_Authenticated, LoginResultCode_Passed);
        } else {
            task.SetTaskStatus(IClientTask::TaskStatus_AuthenticationFailed, LoginResultCode_RequestFailed);
        }
    });
}

int IClientManager::GetConnectionStatus(int connectionId) {
    StampActivity();
    FC_LOG(32, kClientLog, "GetConnectionStatus() connectionId=" << connectionId);
    const std::lock_guard lock{mutex_};
    const auto* found = FindRecentTask([&](const IClientTask& task) { return task.GetTaskId() == connectionId; });
    if (found != nullptr) return found->GetTaskStatus();
    FC_LOG(2, kClientLog, "GetConnectionStatus() connectionId=" << connectionId << ", task not found !!");
    return kStatusNoSuchConnection;
}

int IClientManager::GetConnectionID(std::string_view userName, Presence::ParticipantKey userId) const {
    const std::lock_guard lock{mutex_};
    const auto* found = FindRecentTask(
        [&](const IClientTask& task) { return task.GetUserName() == userName && task.GetKey() == userId; });
    return found != nullptr ? found->GetTaskId() : kNoConnection;
}

std::string IClientManager::GetConnectionLastActionError(int connectionId) {
    std::string results;
    if (WithTask(connectionId, [&](IClientTask& task) { results = task.GetLastActionResultAsString(); })) {
        FC_LOG(8, kClientLog, "GetConnectionLastActionError() lastActionError=" << results);
    }
    return results;
}

void IClientManager::SetKey(int connectionId, std::uint32_t key) {
    SetUserId(connectionId, key);
}

void IClientManager::SetUserId(int connectionId, std::uint64_t userId) {
    UseTask(connectionId, [&](IClientTask& task) { task.SetUserId(userId); });
}

void IClientManager::SetUserName(int connectionId, std::string_view name) {
    ChangeTask(connectionId, [&](IClientTask& task) { task.SetUserName(name); });
}

void IClientManager::SetEncryptionMode(int connectionId, int mode) {
    ChangeTask(connectionId, [&](IClientTask& task) { task.SetEncryptionMode(mode); });
}

void IClientManager::SetEncryptionKeys(int connectionId, const std::vector<std::string>& keys) {
    ChangeTask(connectionId, [&](IClientTask& task) { task.SetEncryptionKeys(keys); });
}

void IClientManager::SetConnectionConfigKey(int connectionId, std::string_view key) {
    ChangeTask(connectionId, [&](IClientTask& task) {
        task.SetConnectionConfigKey(key);
        task.QueueOtherCallAction({IClientTask::SET_CONNECTION_CONFIG_KEY});
    });
}
