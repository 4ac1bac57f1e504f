// IClientIvpManager: bring-up, the IVP protocol's callbacks, and queries.

#include "bridge/ivp_manager.h"

#include <map>

#include "bridge/bridge_log.h"
#include "bridge/calls/client_connection.h"
#include "bridge/event_forwarder.h"
#include "bridge/handlers/data_endpoint.h"
#include "bridge/presence/manager.h"
#include "client/events/connection_bus_events.h"
#include "client/settings/client_config.h"
#include "client/task/client_task.h"
#include "foundation/scheduling/scheduler.h"
#include "ivp/call/processor_action.h"
#include "media/media_statistics.h"

using enum IClientTask::TaskStatus;

namespace {

constexpr int kCycleMs = 3;
// Still fits in 16 bits, so the cast in the port loop of Initialise() loses nothing.
constexpr int kHighestPort = 65535;

/// Why a call ended, in the numbers that the host knows.
int DisconnectReason(int callEndReason) {
    switch (callEndReason) {
        case CallEndReason_Denied:
            return 1;
        case CallEndReason_Unsupported:
            return 2;
        case CallEndReason_Remote:
            return 3;
        case CallEndReason_Local:
            return 4;
        // Any cause without a number of its own goes out as 0, so OnDisconnected() has a value to
        // post for each ended call.
        default:
            return 0;
    }
}

// Finds the task by the connection's local call number and posts the notice under the task's id. A
// connection that no task claims, such as one whose task has been cleared, leaves just a log line.
void PostVoiceNotice(const CallList& calls, const char* hook, eIVPSubclass notice, const IVPConnection& connection,
                     int value) {
    if (const auto task = calls.GetTaskByDataConnectionToken(connection.GetLocalCallNumber())) {
        PostBusEvent(fcEventConnectionIVP{notice, task->GetTaskId(), value});
    } else {
        BRIDGE_LOG(4, hook << "() connection token UNKNOWN, token=" << connection.GetLocalCallNumber());
    }
}

}  // namespace

IClientIvpManager::IClientIvpManager() {
    BRIDGE_LOG(4, "IClientIvpManager::CTOR");
}

IClientIvpManager::~IClientIvpManager() {
    DeregisterForwarder();
}

// Takes the former forwarder off the bus first; otherwise a second call would leave two handlers
// registered and each connection event would be delivered twice. The new forwarder shares calls_,
// so it can outlive this object.
void IClientIvpManager::RegisterCmdManager(IClientCommandIF& commands) {
    DeregisterForwarder();
    forwarder_ = std::make_shared<IvpCommandForwarder>(commands, calls_);
    constexpr auto kKey = fcEventIP::connectionCommand;
    fcEventManager::Instance()->RegisterEvent(kKey, fcEventIP::getDescriptiveKey(kKey), CLASS_IP,
                                              IvpCommandForwarder::OnConnectionEvent, forwarder_);
}

// Does nothing before the first registration. The IsDestroyed() check matters at shutdown, when
// the event manager may go before this object and must not be reached through Instance().
void IClientIvpManager::DeregisterForwarder() {
    if (!forwarder_ || fcEventManager::IsDestroyed()) return;
    fcEventManager::Instance()->DeregisterEvent(fcEventIP::connectionCommand, CLASS_IP,
                                                IvpCommandForwarder::OnConnectionEvent, forwarder_);
}

bool IClientIvpManager::Initialise(IVPMediaAudioDriverManager* driverManager) {
    BRIDGE_LOG(16, "Initialise() " << (driverManager ? "WITH" : "WITHOUT") << " AudioDriverManager");
    const auto& config = *IClientConfig::Instance();
    // Made before the socket opens, because OnConnected() and OnDisconnected() use the endpoint
    // without a null check.
    dataEndpoint_ = CreateDataEndpoint();
    SetDefaultDecryptionKey(config.GetDefaultInitialHexKey());
    SetListenInterfaces(config.GetIvpBaseListenInterfaces());

    // Tries each port upwards from the configured one until Initialize() succeeds. The counter is
    // an int so that the loop can end: from 65535 there is one attempt, then 65536 fails the test,
    // where a 16-bit counter would wrap to 0 and go on.
    for (int port = static_cast<std::uint16_t>(config.GetIvpBaseListenPort()); port <= kHighestPort; ++port) {
        SetListenPort(static_cast<std::uint16_t>(port));
        if (!Initialize(driverManager)) continue;
        FCScheduler::Instance()->SetSchedulerIntervalInMs(kCycleMs);
        IVPProcessorAction::s_maxCallsPerRun = 4;
        return true;
    }
    // No port up to the highest could be opened. The scheduler's interval is untouched, but the
    // data endpoint and the key stay set.
    return false;
}

std::unique_ptr<IClientIvpDataEndpoint> IClientIvpManager::CreateDataEndpoint() {
    return std::make_unique<IClientIvpDataEndpoint>(*this);
}

IVPManager::ConnectionPtr IClientIvpManager::CreateConnection(IVPProcessorAction& action,
                                                              IVPConnection::EConnectionType /*type*/) {
    return IClientIVPConnection::CreateConnection(*this, action);
}

// Accepts without looking for a task. The check comes in OnConnected(), which disconnects a call
// that no live task claims.
eIVPAnswerCallResponse IClientIvpManager::OnAnswerCall(const ConnectionPtr& /*connection*/) {
    BRIDGE_LOG(8, "IClientIvpManager::OnAnswerCall() return \"AnswerCallNow\"");
    return eIVPAnswerCallResponse::AnswerNow;
}

/// An answered call encodes at the bit rate that this side's calls are set up with.
std::optional<ivpcodecs_specific_config_> IClientIvpManager::OnConfigureIncomingCodec(const ConnectionPtr& connection) {
    // Zeroed first, so a bit rate that is still 0 after ConfigureCodec() means that it chose none,
    // and the base class decides instead.
    ivpcodecs_specific_config_ config{};
    ConfigureCodec(Presence::ParticipantKey{connection->GetUserId()}, connection->GetCodecFamily(), config);
    return config.bitRateKbps != 0 ? config : IVPManager::OnConfigureIncomingCodec(connection);
}

// Ties an established connection to the task that has its local call number, or drops it. A call
// is dropped when no task is listed for it, or when its task went into clearing while the call was
// still being set up.
void IClientIvpManager::OnConnected(const ConnectionPtr& connection) {
    BRIDGE_LOG(8, "IClientIvpManager::OnConnected() - [" << *connection << "]");
    const auto callNumber = connection->GetLocalCallNumber();
    const auto& config = *IClientConfig::Instance();
    // The endpoint gets the connection first, since the two timers below address it by call number
    // alone.
    dataEndpoint_->OnEstablished(connection);
    dataEndpoint_->SetNetworkTimeout(callNumber, std::chrono::seconds{config.GetVoipNetworkTimeout()});
    dataEndpoint_->SetKeepAliveTime(callNumber, std::chrono::seconds{config.GetKeepAliveTime()});

    const auto task = calls_->GetTaskByDataConnectionToken(callNumber);
    if (task && task->GetTaskStatus() != TaskStatus_ClearingCall && task->GetTaskStatus() != TaskStatus_CallCleared) {
        // The token must be in place before the status changes: RefreshConnectionStatistics() and
        // WriteConnectionsStats() look up the connection by this token once they see
        // TaskStatus_CallInProgress, and the latter may run on another thread.
        task->SetIvpToken(connection->GetToken());
        // Before the status changes, so that no request made of the call in progress is lost. A log-off stands.
        task->ResetLifeCycleActionStatus();
        task->SetTaskStatus(TaskStatus_CallInProgress);
    } else {
        if (task) {
            BRIDGE_LOG(4, "IClientIvpManager::OnEstablished() ERROR - task does not exist - CLEAR call taskid="
                              << task->GetTaskId() << " TaskStatus= " << task->GetTaskStatus()
                              << " TaskLifeCycle= " << task->GetLifeCycleActionStatus());
        }
        BRIDGE_LOG(8, "IClientIvpManager::OnEstablished() Force Disconnecting the IVPConnection");
        Disconnect(connection->GetToken(), "");
    }
    // The base class is told on both paths, even about a call that was just asked to disconnect.
    IVPManager::OnConnected(connection);
}

// Releases the connection at the endpoint, then clears its task, tells the bus and, after the last
// call, marks the server offline. The task has to be looked up before ClearTask(), which takes it
// off the list.
void IClientIvpManager::OnDisconnected(const ConnectionPtr& connection) {
    BRIDGE_LOG(8, "IClientIvpManager::OnDisconnected() - [" << *connection << "]");
    dataEndpoint_->OnReleased(connection);

    if (const auto task = calls_->GetTaskByDataConnectionToken(connection->GetLocalCallNumber())) {
        // Read while the task is still ours: the next log-on may name another server.
        const auto server = task->GetProfile().mediaServerAddress;
        ClearTask(*task);
        // The local shared pointer keeps the unlisted task alive, so its id can still go into the
        // event.
        PostBusEvent(
            CDisconnectedConnectionEvent{task->GetTaskId(), {DisconnectReason(connection->GetCallEndReason())}});
        // The count is read before the base class handles the disconnect, and 1 is taken to mean
        // this very call. With 2, another call is still up and the server keeps its state; a
        // Matrix connection does not change it either.
        if (GetNumberOfActiveConnections() == 1 && connection->GetConnectionType() != IVPConnectionType::Matrix) {
            BRIDGE_LOG(8, "OnDisconnected():Setting Server Offline in Presence");
            IClient::Manager::Instance()->ServerOffline(server);
        }
    } else {
        BRIDGE_LOG(4, "OnDisconnected() connection UNKNOWN, [" << *connection << "]");
    }
    IVPManager::OnDisconnected(connection);
}

void IClientIvpManager::OnVoiceDetected(const ConnectionPtr& connection, int value) {
    PostVoiceNotice(*calls_, "OnVoiceDetected", eIVPSubclass::VoiceDetected, *connection, value);
}

void IClientIvpManager::OnSilenceDetected(const ConnectionPtr& connection, int value) {
    PostVoiceNotice(*calls_, "OnSilenceDetected", eIVPSubclass::SilenceDetected, *connection, value);
}

// Copies the media counters of each call in progress into callStatistics_, which other threads
// read through GetStatistics(). With reset, the connection is asked to restart its media counters
// and the data counters are reset too.
void IClientIvpManager::RefreshConnectionStatistics(bool reset) {
    for (const auto& task : calls_->GetTasks()) {
        if (task->GetTaskStatus() != TaskStatus_CallInProgress) continue;
        // The connection can be gone while the task still counts as in progress, so a failed
        // look-up skips this task and not the rest.
        const auto connection = FindConnection(task->GetIvpToken());
        if (!connection) {
            BRIDGE_LOG(8, "RefreshConnectionStatistics() taskId=" << task->GetTaskId() << " connection is NULL !!");
            continue;
        }
        if (statistics_ counters; connection->RetrieveMediaStatistics(counters, reset)) {
            callStatistics_.UpdateMediaStatistics(task->GetDataConnectionToken(), counters);
        }
        // Outside the check above, so the data counters restart even if no media statistics could
        // be had.
        if (reset) callStatistics_.ResetDataStatistics(task->GetDataConnectionToken());
    }
}

// Null before Initialise() has made the endpoint, as well as for a token that the endpoint does
// not know.
std::shared_ptr<CDataConnection> IClientIvpManager::GetDataConnectionWithLock(std::uint16_t token) const {
    return dataEndpoint_ ? dataEndpoint_->LookupConnection(token) : nullptr;
}

std::string IClientIvpManager::GetPlaybackDeviceName(const IVPConnection& connection) const {
    return DeviceName(connection, &ConnectionProfile::playbackDeviceName);
}

std::string IClientIvpManager::GetRecordDeviceName(const IVPConnection& connection) const {
    return DeviceName(connection, &ConnectionProfile::recordDeviceName);
}

// Shared by the two getters above, which differ only in the profile field that the member pointer
// selects. Without a task for the connection the name is empty.
std::string IClientIvpManager::DeviceName(const IVPConnection& connection, std::string ConnectionProfile::*name) const {
    if (const auto task = calls_->GetTaskByDataConnectionToken(connection.GetLocalCallNumber()))
        return task->GetProfile().*name;
    BRIDGE_LOG(2, "Failed to find task for IVPConnection " << connection.GetUsername() << " ("
                                                           << connection.GetLocalCallNumber() << ")");
    return {};
}

void IClientIvpManager::WriteConnectionsStats(std::ostream& out) const {
    // Collected in a map first, so that the calls come out in order of user id rather than list
    // order. If two tasks in progress have the same id, the later one in the list replaces the
    // earlier.
    std::map<std::uint32_t, std::shared_ptr<IClientTask>> byUser;
    for (const auto& task : calls_->GetTasks()) {
        if (const auto status = task->GetTaskStatus(); status == TaskStatus_CallInProgress) {
            byUser[task->GetKey().id] = task;
        } else {
            out << "Skipping call " << task->GetTaskId() << " with status " << status << "\n";
        }
    }
    for (const auto& [user, task] : byUser) {
        const auto token = task->GetIvpToken();
        out << std::hex << user << ": callNo=" << task->GetTaskId() << " token=" << static_cast<std::uint32_t>(token)
            << "\n";
        // Looked up only now, so a call that ended since the list was read shows as having no
        // connection.
        if (const auto connection = FindConnection(token)) {
            connection->WriteState(out);
        } else {
            out << "  No Connection\n";
        }
        out << "\n";
    }
}
