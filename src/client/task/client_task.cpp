/*
 * Keeps one connection's record behind a single mutex plus a few atomics, so that threads working
 * on the same task can read and change it without further locking. Profile values pass through
 * small setters and getters that lock, copy and unlock, while a log-on or call set-up takes the
 * whole profile in one consistent copy. Status and its result change together, whereas the life
 * cycle is a separate atomic that moves by compare and exchange. Results of actions gather in a
 * bounded history until a reader empties it.
 */
#include "client/task/client_task.h"

#include <array>
#include <utility>

#include "client/client_log.h"

namespace {

// Indexed by the numeric value of TaskStatus, so the order must follow the enum. A new status
// needs its name here too, because SetTaskStatus refuses a value without one.
constexpr std::array<std::string_view, 12> kStatusNames = {
    "TaskStatus_Idle",          "TaskStatus_ToBeAuthenticated",    "TaskStatus_Authenticating",
    "TaskStatus_Authenticated", "TaskStatus_AuthenticationFailed", "TaskStatus_ToDoCallSetup",
    "TaskStatus_SettingUpCall", "TaskStatus_CallInProgress",       "TaskStatus_ClearingCall",
    "TaskStatus_CallCleared",   "TaskStatus_CallSetupFailed",      "TaskStatus_ToBeReconnected",
};

// At 41 entries the oldest 15 go, leaving 26; the marker and the new result then make 28. The
// history therefore never grows beyond 41.
constexpr std::size_t kMaxActionResults = 41;
constexpr std::ptrdiff_t kActionResultsDropped = 15;
constexpr int kDroppedResultsMarker = -1;

// The atomic increment gives tasks made at the same time on different threads different ids.
int NextTaskId() {
    static std::atomic<int> taskIdCount = 0;
    return ++taskIdCount;
}

}  // namespace

// The connection type is read before the profile is moved from, which relies on connectionType_
// being declared ahead of profile_ in the class.
IClientTask::IClientTask(ConnectionProfile profile)
    : TaskQueues(NextTaskId()), connectionType_(profile.connectionType), profile_(std::move(profile)) {
    FC_LOG(8, kClientLog, "ResetTask() --> TaskId=" << GetTaskId());
}

// A task is reset as it goes, as it is when made.
IClientTask::~IClientTask() {
    FC_LOG(8, kClientLog, "ResetTask() --> TaskId=" << GetTaskId());
}

bool IClientTask::SetTaskStatus(TaskStatus status, int opResult) {
    // The name look-up doubles as the range check, and runs before anything is changed.
    if (GetTaskStatusAsString(status).empty()) return false;
    // Cleared ahead of the status, so that a thread which sees TaskStatus_CallCleared does not
    // still find the old call authenticated.
    if (status == TaskStatus_CallCleared) dataConnectionAuthenticated_ = false;

    // The lock keeps result and status a pair for other writers. GetTaskStatus reads without it,
    // which is why the result is stored before the status is exchanged.
    std::unique_lock lock{taskMutex_};
    opResult_ = opResult;
    const TaskStatus old = taskStatus_.exchange(status);
    lock.unlock();

    FC_LOG(16, kClientLog,
           "SetTaskStatus() id=" << GetTaskId() << ", old: " << GetTaskStatusAsString(old) << "[" << old << "], new: "
                                 << GetTaskStatusAsString(status) << "[" << status << "], opResult:" << opResult);
    return true;
}

int IClientTask::GetOpResult() const {
    const std::lock_guard lock{taskMutex_};
    return opResult_;
}

std::string_view IClientTask::GetTaskStatusAsString(TaskStatus status) {
    // A negative value turns into a huge index here and so fails the same bound check as one that
    // is too large.
    const auto index = static_cast<std::size_t>(status);
    return index < kStatusNames.size() ? kStatusNames[index] : "";
}

// Relies on the enum values rising towards Clearing. When another thread gets in first, the failed
// exchange reloads `current` and the limit is tested again: a reconnection request that read 0 and
// loses to ToBeCleared finds 3 < 3 false and gives up.
void IClientTask::RequestLifeCycle(LifeCycleActionStatus wanted, LifeCycleActionStatus limit) {
    auto current = lifeCycleActionStatus_.load();
    while (current < limit && !lifeCycleActionStatus_.compare_exchange_weak(current, wanted)) {
    }
}

bool IClientTask::IsBeingCleared() const {
    return lifeCycleActionStatus_ >= LifeCycleActionStatus_ToBeCleared;
}

void IClientTask::ResetLifeCycleActionStatus() {
    RequestLifeCycle(LifeCycleActionStatus_StayConnected, LifeCycleActionStatus_ToBeCleared);
}

void IClientTask::SetToBeReconnected() {
    RequestLifeCycle(LifeCycleActionStatus_ToBeReconnected, LifeCycleActionStatus_ToBeCleared);
}

void IClientTask::SetReconnecting() {
    RequestLifeCycle(LifeCycleActionStatus_Reconnecting, LifeCycleActionStatus_ToBeCleared);
}

// The limit is one higher than for the other requests, so this overrides a reconnection but cannot
// take Clearing back to ToBeCleared.
void IClientTask::SetToBeCleared() {
    RequestLifeCycle(LifeCycleActionStatus_ToBeCleared, LifeCycleActionStatus_Clearing);
}

void IClientTask::SetClearing() {
    lifeCycleActionStatus_ = LifeCycleActionStatus_Clearing;
}

// Value is a type of its own so that a string_view can be assigned straight to a string field.
template <class Field, class Value>
void IClientTask::Store(Field ConnectionProfile::*field, const Value& value) {
    const std::lock_guard lock{taskMutex_};
    profile_.*field = value;
}

// Returns a copy, since a reference would be read after the lock is gone.
template <class Field>
Field IClientTask::Load(Field ConnectionProfile::*field) const {
    const std::lock_guard lock{taskMutex_};
    return profile_.*field;
}

ConnectionProfile IClientTask::GetProfile() const {
    const std::lock_guard lock{taskMutex_};
    return profile_;
}

Presence::ParticipantKey IClientTask::GetKey() const {
    return Presence::ParticipantKey{Load(&ConnectionProfile::userId)};
}

std::string IClientTask::GetUserName() const {
    return Load(&ConnectionProfile::userName);
}

std::string IClientTask::GetDisplayName() const {
    return Load(&ConnectionProfile::displayName);
}

std::string IClientTask::GetConnectionConfigKeyCopy() const {
    return Load(&ConnectionProfile::connectionConfigKey);
}

void IClientTask::SetUserName(std::string_view name) {
    Store(&ConnectionProfile::userName, name);
}

void IClientTask::SetDisplayName(std::string_view name) {
    Store(&ConnectionProfile::displayName, name);
}

void IClientTask::SetPassword(std::string_view password) {
    Store(&ConnectionProfile::password, password);
}

void IClientTask::SetUserId(std::uint64_t userId) {
    Store(&ConnectionProfile::userId, static_cast<std::uint32_t>(userId));
}

void IClientTask::SetLoginServerAddress(std::string_view address) {
    Store(&ConnectionProfile::loginServerAddress, address);
}

// Name and address change under one lock, so no reader can pair the new name with the old look-up.
void IClientTask::SetMediaServerAddress(std::string_view address) {
    const std::lock_guard lock{taskMutex_};
    profile_.mediaServerAddress = address;
    profile_.mediaServerIp.clear();
}

// A look-up may finish after the server was changed; comparing names under the lock discards that
// late answer.
void IClientTask::SetMediaServerIp(std::string_view address, std::string_view ip) {
    const std::lock_guard lock{taskMutex_};
    if (profile_.mediaServerAddress == address) profile_.mediaServerIp = ip;
}

void IClientTask::SetMediaServerPort(std::uint16_t port) {
    Store(&ConnectionProfile::mediaServerPort, port);
}

void IClientTask::SetNetworkQuality(std::uint32_t quality) {
    Store(&ConnectionProfile::networkQuality, quality);
}

void IClientTask::SetConnectionConfigKey(std::string_view key) {
    Store(&ConnectionProfile::connectionConfigKey, key);
}

void IClientTask::SetSrcCallNumber(std::uint16_t number) {
    Store(&ConnectionProfile::srcCallNumber, number);
}

void IClientTask::SetInitialHexKey(std::string_view key) {
    Store(&ConnectionProfile::initialHexKey, key);
}

void IClientTask::SetAuthenticationHexKey(std::string_view key) {
    Store(&ConnectionProfile::authenticationHexKey, key);
}

void IClientTask::SetEncryptionKeys(const std::vector<std::string>& keys) {
    Store(&ConnectionProfile::encryptionKeys, keys);
}

void IClientTask::SetEncryptionMode(int mode) {
    FC_LOG(4, kClientLog, "BEFORE - Current values: mode=" << Load(&ConnectionProfile::encryptionMode));
    Store(&ConnectionProfile::encryptionMode, mode);
    FC_LOG(4, kClientLog, "AFTER - Stored values: mode=" << mode);
}

// The first identifier stays until ResetAuthenticationParams clears it.
bool IClientTask::SetUniqueIdentifier(std::span<const std::uint8_t> id) {
    const std::lock_guard lock{taskMutex_};
    if (id.empty() || !profile_.uniqueIdentifier.empty()) return false;
    profile_.uniqueIdentifier.assign(id.begin(), id.end());
    return true;
}

void IClientTask::ResetAuthenticationParams() {
    const std::lock_guard lock{taskMutex_};
    profile_.userName.clear();
    profile_.password.clear();
    profile_.loginServerAddress.clear();
    profile_.loginServerPort = 0;
    profile_.uniqueIdentifier.clear();
    profile_.encryptionMode = 0;
    profile_.encryptionKeys.clear();
}

// Empty text is a wildcard on this side only: an own empty user name matches "anna", but an own
// "anna" does not match an empty one. Each Load releases its mutex before the next, so two tasks
// compared with each other in opposite directions cannot deadlock.
bool IClientTask::IsDuplicate(const IClientTask& other) const {
    const auto matches = [&](std::string ConnectionProfile::*field) {
        const std::string own = Load(field);
        return own.empty() || own == other.Load(field);
    };
    return !IsBeingCleared() && matches(&ConnectionProfile::userName) &&
           matches(&ConnectionProfile::loginServerAddress);
}

void IClientTask::SetDataConnectionAuthenticated(bool authenticated) {
    dataConnectionAuthenticated_ = authenticated;
    // Announced after the flag is set, so that whoever responds finds the connection
    // authenticated.
    if (authenticated) AnnounceWaitingWork();
}

void IClientTask::QueueClientSpecificConferenceActions() const {
    if (connectionType_ == IClientCommandIF::ConnectionType_KalimarChannel) {
        FC_LOG(2, kClientLog, "Support for IClientCommandIF::ConnectionType_KalimarChannel has been dropped.");
    }
}

void IClientTask::SetActionResult(int result) {
    FC_LOG(8, kClientLog, "SetActionResult taskId=" << GetTaskId() << " result=" << result);
    const std::lock_guard lock{taskMutex_};
    if (actionResults_.size() >= kMaxActionResults) {
        actionResults_.erase(actionResults_.begin(), actionResults_.begin() + kActionResultsDropped);
        actionResults_.push_back(kDroppedResultsMarker);
    }
    actionResults_.push_back(result);
}

std::string IClientTask::GetLastActionResultAsString() {
    const std::lock_guard lock{taskMutex_};
    if (actionResults_.empty()) return {};

    std::string text;
    // The exchange empties the history as it is read, so each result is reported once. The cast
    // prints negatives as unsigned: 3 and -1 become "3,4294967295".
    for (const int result : std::exchange(actionResults_, {})) {
        if (!text.empty()) text += ',';
        text += std::to_string(static_cast<std::uint32_t>(result));
    }
    FC_LOG(8, kClientLog, "GetLastActionResultAsString taskId=" << GetTaskId() << " result=" << text);
    return text;
}
