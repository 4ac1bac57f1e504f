#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/command_interface.h"
#include "client/task/reconnect_schedule.h"
#include "client/task/task_queues.h"

/// Who a connection logs on as and where, and what its log-on produced. A plain value; it holds secrets.
struct ConnectionProfile {
    IClientCommandIF::ConnectionType connectionType = IClientCommandIF::ConnectionType_Partyline;
    std::string userName = {};
    std::string displayName = {};
    std::string password = {};

    /// The participant key of the connection's own user.
    std::uint32_t userId = 0;

    std::string loginServerAddress = {};
    std::uint16_t loginServerPort = 0;
    std::string mediaServerAddress = {};
    /// What mediaServerAddress was looked up as before the call is placed: the IVP thread is given dotted addresses
    /// alone. Empty until then, and the name itself when it did not resolve.
    std::string mediaServerIp = {};
    std::uint16_t mediaServerPort = 0;
    std::uint32_t networkQuality = 0;
    std::string playbackDeviceName = "FAILED_ERROR_PLAYBACK_DEVICE_NAME_WAS_NOT_SET";
    std::string recordDeviceName = "FAILED_ERROR_RECORD_DEVICE_NAME_WAS_NOT_SET";

    /// When set, it performs the log-on, whatever the connection type.
    std::shared_ptr<IClientLoginDelegate> loginDelegate = {};

    /// Names the connection in the per-conference settings.
    std::string connectionConfigKey = {};

    /// The IVP call number reserved for the next call.
    std::uint16_t srcCallNumber = 0;

    std::string initialHexKey = {};
    std::string authenticationHexKey = {};
    std::vector<std::uint8_t> uniqueIdentifier = {};

    /// As the application gave it, unchecked.
    int encryptionMode = 0;
    std::vector<std::string> encryptionKeys = {};
};

/// The record of one connection. The manager's state machine drives it, its log-on client writes the outcome of the
/// log-on into it, and the IVP side the state of its call.
///
/// Any thread. Held by shared pointer: whoever works on a task outside the manager keeps one. What a thread stored
/// before it changed the status is visible to a thread that sees the new status.
class IClientTask final : public TaskQueues {
public:
    enum TaskStatus : std::int32_t {
        TaskStatus_Idle = 0,
        TaskStatus_ToBeAuthenticated = 1,
        TaskStatus_Authenticating = 2,
        TaskStatus_Authenticated = 3,
        TaskStatus_AuthenticationFailed = 4,  ///< The result is a LoginResultCode.
        TaskStatus_ToDoCallSetup = 5,
        TaskStatus_SettingUpCall = 6,
        TaskStatus_CallInProgress = 7,
        TaskStatus_ClearingCall = 8,
        TaskStatus_CallCleared = 9,
        TaskStatus_CallSetupFailed = 10,
        TaskStatus_ToBeReconnected = 11,
    };

    /// What the application has asked of the connection. A request to clear it is final.
    enum LifeCycleActionStatus : std::int32_t {
        LifeCycleActionStatus_StayConnected = 0,
        LifeCycleActionStatus_ToBeReconnected = 1,
        LifeCycleActionStatus_Reconnecting = 2,
        LifeCycleActionStatus_ToBeCleared = 3,
        LifeCycleActionStatus_Clearing = 4,
    };

    static constexpr int kNoResult = -99999;

    /// Takes the next connection id; the first of the process is 1.
    explicit IClientTask(ConnectionProfile profile = {});
    ~IClientTask();
    IClientTask(const IClientTask&) = delete;
    IClientTask& operator=(const IClientTask&) = delete;

    // Status

    /// False, with nothing changed, for a value that is no TaskStatus. TaskStatus_CallCleared also ends the
    /// authentication of the data connection.
    bool SetTaskStatus(TaskStatus status, int opResult = kNoResult);
    TaskStatus GetTaskStatus() const { return taskStatus_; }

    /// The result that came with the last change of status.
    int GetOpResult() const;

    /// Empty for a value that is no TaskStatus.
    static std::string_view GetTaskStatusAsString(TaskStatus status);

    // Life cycle. Each change is one atomic step, and none undoes a request to clear the connection.

    LifeCycleActionStatus GetLifeCycleActionStatus() const { return lifeCycleActionStatus_; }
    bool IsBeingCleared() const;
    void ResetLifeCycleActionStatus();
    void SetToBeReconnected();
    void SetReconnecting();
    void SetToBeCleared();
    void SetClearing();

    /// Task loop only, once the task is with the manager.
    ReconnectSchedule& GetReconnectSchedule() { return reconnectSchedule_; }

    // Profile

    /// A consistent copy, for a log-on or a call set-up to work on.
    ConnectionProfile GetProfile() const;

    IClientCommandIF::ConnectionType GetConnectionType() const { return connectionType_; }
    Presence::ParticipantKey GetKey() const;
    std::string GetUserName() const;
    std::string GetDisplayName() const;
    std::string GetConnectionConfigKeyCopy() const;

    void SetUserName(std::string_view name);
    void SetDisplayName(std::string_view name);
    void SetPassword(std::string_view password);

    /// Keeps the low 32 bits.
    void SetUserId(std::uint64_t userId);
    void SetLoginServerAddress(std::string_view address);
    /// Forgets what an earlier address was looked up as.
    void SetMediaServerAddress(std::string_view address);
    /// Stores what `address` was looked up as, unless the media server's address has changed meanwhile.
    void SetMediaServerIp(std::string_view address, std::string_view ip);
    void SetMediaServerPort(std::uint16_t port);
    void SetNetworkQuality(std::uint32_t quality);
    void SetConnectionConfigKey(std::string_view key);
    void SetSrcCallNumber(std::uint16_t number);
    void SetInitialHexKey(std::string_view key);
    void SetAuthenticationHexKey(std::string_view key);
    void SetEncryptionMode(int mode);
    void SetEncryptionKeys(const std::vector<std::string>& keys);

    /// False, with nothing changed, when `id` is empty or an identifier is stored already.
    bool SetUniqueIdentifier(std::span<const std::uint8_t> id);

    /// Forgets the user name, password, log-on server, identifier and encryption values.
    void ResetAuthenticationParams();

    /// Whether a request for `other` is one for this connection: the same user on the same log-on server, where an
    /// empty text of this task matches anything. A connection that is being cleared duplicates nothing.
    bool IsDuplicate(const IClientTask& other) const;

    // The call, as the IVP side reports it

    /// The connection token of the call; 0 while none is up.
    std::uint64_t GetIvpToken() const { return ivpToken_; }
    void SetIvpToken(std::uint64_t token) { ivpToken_ = token; }

    /// The call's local call number, which keys its data connection; 0 while there is no call.
    std::uint16_t GetDataConnectionToken() const { return dataConnectionToken_; }
    void SetDataConnectionToken(std::uint16_t token) { dataConnectionToken_ = token; }

    /// Whether the server has authenticated this call, or the matrix has sent its network configuration. Until then
    /// only audio routes may leave the queues. Setting it has the task loop hand over whatever has been waiting.
    bool IsDataConnectionAuthenticated() const { return dataConnectionAuthenticated_; }
    void SetDataConnectionAuthenticated(bool authenticated = true);

    /// Called before each call is placed. No connection type has such actions any longer.
    void QueueClientSpecificConferenceActions() const;

    // Results of queued actions

    /// Appends to a bounded history, in which -1 stands for results that were dropped.
    void SetActionResult(int result);

    /// Empties the history into a list of unsigned decimal numbers, separated by commas.
    std::string GetLastActionResultAsString();

private:
    template <class Field, class Value>
    void Store(Field ConnectionProfile::*field, const Value& value);

    template <class Field>
    Field Load(Field ConnectionProfile::*field) const;

    /// Stores `wanted` unless the life cycle has reached `limit`.
    void RequestLifeCycle(LifeCycleActionStatus wanted, LifeCycleActionStatus limit);

    const IClientCommandIF::ConnectionType connectionType_;

    /// Guards the profile, the history, and the status and its result as a pair.
    mutable std::mutex taskMutex_;
    ConnectionProfile profile_;
    std::deque<int> actionResults_;
    int opResult_ = kNoResult;
    std::atomic<TaskStatus> taskStatus_ = TaskStatus_Idle;

    std::atomic<LifeCycleActionStatus> lifeCycleActionStatus_ = LifeCycleActionStatus_StayConnected;
    std::atomic<std::uint64_t> ivpToken_ = 0;
    std::atomic<std::uint16_t> dataConnectionToken_ = 0;
    std::atomic<bool> dataConnectionAuthenticated_ = false;
    ReconnectSchedule reconnectSchedule_;
};
