// The commands that create a connection.

#include <algorithm>
#include <limits>
#include <utility>

#include "client/client_log.h"
#include "client/client_manager.h"
#include "client/events/bus_events.h"
#include "client/settings/client_config.h"
#include "foundation/singleton.h"

namespace {

constexpr int kBackoffDoublings = 4;
constexpr std::uint32_t kFirstBackoffDelayInCycles = 3;

ReconnectPolicy ConfiguredReconnectPolicy() {
    const IClientConfig& config = *Singleton<IClientConfig>::Instance();
    return {config.GetMaxAutoReconnectTries(), std::chrono::milliseconds{config.GetAutoReconnectInterval()}};
}

ConnectionProfile MakeProfile(const UserCredentials& user, const ServerAddress& loginServer,
                              const ServerAddress& mediaServer, const AudioDeviceNames& devices = {}) {
    ConnectionProfile profile{
        .userName = user.userName,
        .displayName = user.userName,
        .password = user.password,
        .loginServerAddress = loginServer.host,
        .loginServerPort = static_cast<std::uint16_t>(loginServer.port),
        .mediaServerAddress = mediaServer.host,
        .mediaServerPort = static_cast<std::uint16_t>(mediaServer.port),
    };
    if (!devices.playback.empty()) profile.playbackDeviceName = devices.playback;
    if (!devices.record.empty()) profile.recordDeviceName = devices.record;
    return profile;
}

void ApplyPolicy(ReconnectSchedule& schedule, ReconnectPolicy policy, bool backoffEnabled) {
    if (backoffEnabled) {
        schedule.SetMaxBackoffTries(kBackoffDoublings);
        schedule.SetAutoReconnectDelayInCycles(kFirstBackoffDelayInCycles);
    } else {
        const auto cycles = std::clamp<std::int64_t>(policy.interval / IClientManager::kCyclePeriod, 1,
                                                     std::numeric_limits<std::uint32_t>::max());
        schedule.SetAutoReconnectDelayInCycles(static_cast<std::uint32_t>(cycles));
    }
    schedule.SetInitiatedReconnectDelayInCycles(ReconnectSchedule::kDefaultInitiatedDelay);
    schedule.SetMaxConsecutiveAutoReconnectTries(policy.maxTries);
}

void LogNewTask(int taskId, const ConnectionProfile& profile) {
    // clang-format off
    FC_LOG(8, kClientLog, "IClientManager::CreateConnection() created new task:"
        << "\n\tuserName           = " << profile.userName
        << "\n\tDisplayName        = " << profile.displayName
        << "\n\tloginServerAddress = " << profile.loginServerAddress
        << "\n\tloginServerPort    = " << profile.loginServerPort
        << "\n\tmediaServerAddress = " << profile.mediaServerAddress
        << "\n\tmediaServerPort    = " << profile.mediaServerPort
        << "\n\ttaskId             = " << taskId);
    // clang-format on
}

}  // namespace

bool IClientManager::CreateConnection(int& connectionId, const UserCredentials& user, const ServerAddress& loginServer,
                                      const ServerAddress& mediaServer, ConnectionType type, unsigned networkQuality) {
    return CreateConnection(connectionId, user, loginServer, mediaServer, type, ConfiguredReconnectPolicy(),
                            networkQuality);
}

bool IClientManager::CreateConnection(int& connectionId, const UserCredentials& user, const ServerAddress& loginServer,
                                      const ServerAddress& mediaServer, ConnectionType type, ReconnectPolicy reconnect,
                                      unsigned networkQuality) {
    ConnectionProfile profile = MakeProfile(user, loginServer, mediaServer);
    profile.connectionType = type;
    profile.networkQuality = networkQuality;
    return CreateConnectionImpl(connectionId, profile, reconnect);
}

bool IClientManager::CreateConnection(int& connectionId, std::string_view userName, std::string_view displayName,
                                      std::uint32_t userId, const ServerAddress& server,
                                      const AudioDeviceNames& devices) {
    ConnectionProfile profile = MakeProfile({std::string{userName}, ""}, server, server, devices);
    profile.displayName = displayName;
    profile.userId = userId;
    return CreateConnectionImpl(connectionId, profile, ConfiguredReconnectPolicy());
}

bool IClientManager::CreateConnectionGeneric(int& connectionId, const UserCredentials& user,
                                             const ServerAddress& loginServer, std::uint32_t userId,
                                             const ServerAddress& mediaServer, ConnectionType type,
                                             ReconnectPolicy reconnect, const AudioDeviceNames& devices,
                                             unsigned networkQuality, std::shared_ptr<IClientLoginDelegate> delegate) {
    return CreateConnectionGenericWithDisplayName(connectionId, user.userName, user, loginServer, userId, mediaServer,
                                                  type, reconnect, devices, networkQuality, std::move(delegate));
}

bool IClientManager::CreateConnectionGenericWithDisplayName(
    int& connectionId, std::string_view displayName, const UserCredentials& user, const ServerAddress& loginServer,
    std::uint32_t userId, const ServerAddress& mediaServer, ConnectionType type, ReconnectPolicy reconnect,
    const AudioDeviceNames& devices, unsigned networkQuality, std::shared_ptr<IClientLoginDelegate> delegate) {
    ConnectionProfile profile = MakeProfile(user, loginServer, mediaServer, devices);
    profile.connectionType = type;
    profile.displayName = displayName;
    profile.userId = userId;
    profile.networkQuality = networkQuality;
    profile.loginDelegate = std::move(delegate);

    const ReconnectPolicy configured = ConfiguredReconnectPolicy();
    if (reconnect.maxTries <= 0) reconnect.maxTries = configured.maxTries;
    if (reconnect.interval.count() == 0) reconnect.interval = configured.interval;
    return CreateConnectionImpl(connectionId, profile, reconnect);
}

bool IClientManager::CreateConnectionImpl(int& connectionId, const ConnectionProfile& profile,
                                          ReconnectPolicy reconnect) {
    StampActivity();
    FC_LOG(8, kClientLog, "CreateConnection()");
    const auto task = std::make_shared<IClientTask>(profile);
    task->SetTaskStatus(IClientTask::TaskStatus_ToBeAuthenticated);
    ApplyPolicy(task->GetReconnectSchedule(), reconnect, backoffEnabled_);
    FC_LOG(8, kClientLog, "CreateConnection() Adding loginDelegate " << profile.loginDelegate.get());

    std::unique_lock lock{mutex_};
    // A task that the next cycle will drop must not swallow the request.
    const auto existing = std::ranges::find_if(activeTasks_, [&](const ManagedTask& managed) {
        return managed.task->IsDuplicate(*task) && !HasFailedForGood(*managed.task);
    });
    const bool isNew = existing == activeTasks_.end();
    if (isNew) {
        connectionId = task->GetTaskId();
        LogNewTask(connectionId, profile);
        activeTasks_.push_back({task});
    } else {
        FC_LOG(8, kClientLog, "CreateConnection() duplicate !! new task could NOT be created !!");
        connectionId = existing->task->GetTaskId();
        existing->task->SetToBeReconnected();
    }
    lock.unlock();

    ActivateTaskProcessing_nolock();
    if (isNew) PostBusEvent(CNewConnectionEvent{task->GetTaskId(), profile.userName});
    return isNew;
}
