#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "client/command_interface.h"
#include "client/event_handler_list.h"
#include "client/ports/ivp_side.h"
#include "client/ports/login_client.h"
#include "client/state_machine.h"
#include "client/task/client_task.h"
#include "foundation/clock.h"
#include "foundation/singleton.h"

/// What the manager needs of the layers above it. The objects must live as long as commands are issued.
struct ClientServices {
    IvpSide& ivp;
    DeviceInventory& devices;
    LoginClientFactory createLoginClient;
    /// Looks up a media server given by name. Empty: the system's resolver.
    HostResolver resolveHost = {};
    /// Starts the thread of each such look-up. Empty: the system's way.
    ThreadStarter startLookUp = {};
};

/// The hub of the client core: owns a task for each connection, drives them on the task loop, and implements the
/// commands. Reach it through Singleton<IClientManager>::Instance().
///
/// One thread calls Init, Start, Stop and Wait, in this order; the rest is for any thread, before Init too.
/// Lock order: the event handlers' lock, the manager's, then one lock of a task or of a service.
class IClientManager final : public IClientCommandIF, public Singleton<IClientManager> {
public:
    /// The wait between two cycles when nothing wakes the loop.
    static constexpr std::chrono::milliseconds kCyclePeriod{100};

    IClientManager();
    ~IClientManager() override;

    /// Initialises the IVP side. With a time-out above 0, the loop shuts down when no command has come for that long.
    void Init(ClientServices services, E_InstanceType instanceType = InstanceType_Default,
              std::chrono::seconds inactivityTimeout = {});

    /// Starts the IVP side and runs the task loop on the calling thread until it has shut down.
    void Start();

    /// Cancels the log-ons that still run, and stops the IVP side.
    void Stop();

    /// Nothing is left to wait for after Stop.
    void Wait();

    /// At process exit: has the loop shut down, and cancels the log-ons.
    void StopWorkers() override;

    /// Whether Start is running the loop.
    bool IsRunning() const { return running_; }

    /// Has the loop shut down, now and whenever it is started again.
    void SetShutdownSignalFlag();

    /// One cycle of the task loop, for tests in place of Start. Returns the wait before the next, or nothing when the
    /// loop has ended.
    std::optional<std::chrono::milliseconds> RunCycle();

    /// Has the next cycle follow at once.
    void ActivateTaskProcessing_nolock();

    bool IsActivityTimeoutElapsed() const;

    /// From now on a connection that keeps failing waits longer each time.
    void EnableBackoff();

    /// Close the IVP socket, and open it again.
    void Pause();
    void Resume();
    void InitIvpSocket();

    /// The application's answer to ICOnAuthenticate. Ignored unless the connection is waiting for one.
    void SetAuthenticateResult(int connectionId, bool authenticated);

    /// The first connection, live or recently ended, of that user; kNoConnection when there is none.
    int GetConnectionID(std::string_view userName, Presence::ParticipantKey userId) const;

    // IClientCommandIF

    std::string GetVersionName() override;
    int GetVersionMajor() override;
    int GetVersionMinor() override;
    int GetVersionBuildType() override;
    int GetVersionBuildNumber() override;
    int GetAudioManagerType() override;
    void* GetAudioManagerHandle() override;
    E_InstanceType GetInstanceType() override;
    bool ShutDownApplication(int shutdownPeriodInCycles) override;

    void OnEvent(const IClientEvent& event) override;
    void RegisterEventHandler(IClientEventHandler* handler) override;
    void UnRegisterEventHandler(IClientEventHandler* handler) override;

    bool CreateConnection(int& connectionId, const UserCredentials& user, const ServerAddress& loginServer,
                          const ServerAddress& mediaServer, ConnectionType type, unsigned networkQuality) override;
    bool CreateConnection(int& connectionId, const UserCredentials& user, const ServerAddress& loginServer,
                          const ServerAddress& mediaServer, ConnectionType type, ReconnectPolicy reconnect,
                          unsigned networkQuality) override;
    bool CreateConnection(int& connectionId, std::string_view userName, std::string_view displayName,
                          std::uint32_t userId, const ServerAddress& server, const AudioDeviceNames& devices) override;
    bool CreateConnectionGeneric(int& connectionId, const UserCredentials& user, const ServerAddress& loginServer,
                                 std::uint32_t userId, const ServerAddress& mediaServer, ConnectionType type,
                                 ReconnectPolicy reconnect, const AudioDeviceNames& devices, unsigned networkQuality,
                                 std::shared_ptr<IClientLoginDelegate> delegate) override;
    bool CreateConnectionGenericWithDisplayName(int& connectionId, std::string_view displayName,
                                                const UserCredentials& user, const ServerAddress& loginServer,
                                                std::uint32_t userId, const ServerAddress& mediaServer,
                                                ConnectionType type, ReconnectPolicy reconnect,
                                                const AudioDeviceNames& devices, unsigned networkQuality,
                                                std::shared_ptr<IClientLoginDelegate> delegate) override;

    bool ReConnect(int connectionId) override;
    bool ReconnectAllConnections(bool onlyIfRequiredBySettingChange) override;
    bool DestroyConnection(int connectionId) override;
    bool DestroyAllConnections() override;
    int GetConnectionStatus(int connectionId) override;
    std::string GetConnectionLastActionError(int connectionId) override;
    void SetKey(int connectionId, std::uint32_t key) override;
    void SetUserId(int connectionId, std::uint64_t userId) override;
    void SetUserName(int connectionId, std::string_view name) override;
    void SetEncryptionMode(int connectionId, int mode) override;
    void SetEncryptionKeys(int connectionId, const std::vector<std::string>& keys) override;
    void SetConnectionConfigKey(int connectionId, std::string_view key) override;

    IClientAudioDeviceStatus HasAudioDeviceStatusChanged() override;
    bool IsTransactionNumberValid(int transactNbr) override;
    int GetNbrAvailableAudioDevices(int transactNbr) override;
    IClientAudioDeviceInfo GetAudioDeviceInformation(int transactNbr, int devIdx) override;
    IClientAudioDeviceInfo GetLastInputAudioDevice() override;
    IClientAudioDeviceInfo GetLastOutputAudioDevice() override;
    bool AttachConnectionToAudioDevice(int transactNbr, int connectionId, int devIdx, int portIdx,
                                       AudioDirection direction) override;
    bool DetachConnectionFromAudioDevice(int transactNbr, int connectionId, int devIdx, int portIdx,
                                         AudioDirection direction) override;
    bool AttachConnectionToAudioDeviceFileIO(int transactNbr, int connectionId, AudioDirection direction,
                                             std::string_view fileName) override;
    bool GetConnectionAudioRouteList(int transactNbr, int connectionId, IClientAudioRouteList& routes) override;
    bool IdentifyAudioDevicePort(int devIdx, int devPortIdx, AudioDirection direction, int option) override;
    void OnAudioDeviceDisconnect(std::span<const std::uint64_t> tokens) override;

    bool RequestPublicConfList(int connectionId, bool request) override;
    bool RequestConferences(int connectionId, bool request) override;
    bool RequestContacts(int connectionId) override;
    bool RequestContactGroups(int connectionId) override;
    bool RequestChannels(int connectionId) override;
    bool SelectPartition(int connectionId, int partition) override;
    bool SelectRole(int connectionId, int role) override;
    bool SetStatus(int connectionId, Presence::clienttype_t clientType, int status, int inputs, int outputs) override;
    bool ChangeParticipantRole(int connectionId, int role) override;
    bool SetICMode(int connectionId, int mode) override;
    bool SendInvite(int connectionId, int command, std::string_view sourceUser, std::uint32_t conferenceId,
                    IVPAddress destination) override;
    bool SendChatMsg(int connectionId, std::uint32_t participantId, std::string_view userName, std::string_view message,
                     IVPAddress destination) override;
    bool SendConfConfLink(int connectionId, std::uint32_t conferenceId, std::uint32_t programId, int ifbDimLevel,
                          bool confRequest) override;

    bool UpdateConference(int connectionId, std::uint32_t conferenceId, int permission) override;
    bool SetConferenceVolume(int connectionId, std::uint32_t conferenceId, std::uint16_t volume, bool notify) override;
    bool SetDimLevel(int connectionId, std::uint32_t conferenceId, std::uint16_t dimLevel) override;
    bool MuteConference(int connectionId, std::uint32_t conferenceId) override;
    bool UnMuteConference(int connectionId, std::uint32_t conferenceId) override;
    bool CallConferenceParticipants(int connectionId, std::uint32_t conferenceId, bool callSet) override;
    bool SendEventToConference(int connectionId, std::uint32_t conferenceId, int eventId, bool eventSet) override;
    bool RMKConferenceParticipants(int connectionId, std::uint32_t conferenceId) override;
    int GetConferenceStatus(int connectionId, std::uint32_t conferenceId) override;

    bool MdxUpdatekey(int connectionId, int key, int region, int value) override;
    bool MdxProcessingAudio(int connectionId, bool enable) override;
    bool MdxDspSilenceDetection(int connectionId, bool enable) override;
    bool MdxResetPanelAction(int connectionId) override;
    bool DialOutSipMessageReply(int connectionId, bool success, int reason) override;
    bool DisconnectSipCallMessageReply(int connectionId, bool success, int reason) override;
    bool NotifyIncomingSipCall(int connectionId, std::string_view callerInfo) override;
    bool NotifyDisconnectedSipCall(int connectionId, int reason) override;
    bool NotifyIncomingSipDialInfo(int connectionId, std::string_view callerInfo) override;
    bool NotifyIncomingSipCliInfo(int connectionId, std::string_view callerInfo) override;

    bool PauseMedia(int connectionId, Direction direction) override;
    bool ResumeMedia(int connectionId, Direction direction) override;
    void SetSilenceDetectParameters(int connectionId, const CallControl::SilenceDetection& parameters) override;
    void SetAudioGains(int connectionId, short inputGain, short outputGain) override;
    void SetAudioGainOffsets(int connectionId, short inputOffset, short outputOffset) override;
    void ResetEchoCancel(int connectionId, int value) override;
    void UpdateEchoCancel(int connectionId, const CallControl::EchoCancelUpdate& update) override;
    void SetFFTDetectionParameters(int connectionId, bool enable) override;
    IClientConnectionStatistics GetStatistics(int connectionId) override;
    void MuteOutgoingAudio(bool mute) override;

    void SetMasterUserCredentials(std::string_view userName, std::uint32_t userId) override;
    bool SetConnectionParameters(bool isMatrix, const ConnectionParameters& parameters) override;
    bool SetAudioProcessingParameters(bool isMatrix, const AudioProcessingParameters& parameters) override;

private:
    using TaskChange = std::function<void(IClientTask&)>;

    void ProcessTaskList();
    void CheckInactivity();
    bool ProcessActiveTasks();
    void TrimInactiveTasks();
    void CountDownShutdown();
    void CancelLogins();
    void StampActivity();

    bool CreateConnectionImpl(int& connectionId, const ConnectionProfile& profile, ReconnectPolicy reconnect);

    /// Marks every live connection to be cleared, announces it, and returns their ids.
    std::vector<int> ClearAllTasks();

    /// The first task, live or else recently ended, that `matches`; null when there is none. Under the lock.
    const IClientTask* FindRecentTask(const std::function<bool(const IClientTask&)>& matches) const;

    /// Calls `use` under the manager's lock if the connection is live.
    bool WithTask(int connectionId, const TaskChange& use) const;

    /// As WithTask, for a command: it counts as activity, unless the id is kNoConnection.
    bool UseTask(int connectionId, const TaskChange& use);

    /// As UseTask, and wakes the loop. A `command` name has a missing task logged as an error.
    bool ChangeTask(int connectionId, const TaskChange& change, std::string_view command = {});

    bool QueueOtherCallAction(int connectionId, IClientTask::OtherCallAction action, std::string_view command = {});
    bool QueueRequest(int connectionId, IClientTask::Action action, int value = 0);
    bool QueueConferenceAction(int connectionId, std::uint32_t conferenceId, IClientTask::Action action, int value,
                               std::string_view command = {});
    bool QueueAudioRoute(int connectionId, const IClientAudioRoute& route, std::string_view command);

    /// Calls `control`, outside the lock, if the connection has a call. True when the connection is live.
    bool ControlCall(int connectionId, std::string_view command, const std::function<void(CallControl&)>& control);

    /// The inventory, for a command; one without devices before Init.
    DeviceInventory& AskDevices();

    /// Notes a changed setting for ReconnectAllConnections, and returns `changed`.
    bool RequireReconnectionIf(bool changed);

    EventHandlerList handlers_;

    /// Guards the lists. The loop holds it while it processes the tasks.
    mutable std::mutex mutex_;
    std::deque<ManagedTask> activeTasks_;
    std::deque<ManagedTask> inactiveTasks_;

    std::mutex wakeMutex_;
    std::condition_variable wakeCondition_;
    bool wakeRequested_ = false;

    /// Keeps a mute that is asked for before Init, and orders it with later ones.
    std::mutex muteMutex_;
    bool isOutgoingAudioMuted_ = false;

    std::atomic<IvpSide*> ivp_ = nullptr;
    std::atomic<DeviceInventory*> devices_ = nullptr;
    std::atomic<E_InstanceType> instanceType_ = InstanceType_Default;
    std::atomic<std::chrono::seconds> inactivityTimeout_{};
    std::atomic<SteadyClock::time_point> lastActivity_{};
    std::atomic<int> shutdownCountdown_ = 0;
    std::atomic<bool> isShutdownSignal_ = false;
    std::atomic<bool> shuttingDown_ = false;
    std::atomic<bool> running_ = false;
    std::atomic<bool> backoffEnabled_ = false;
    std::atomic<bool> isReconnectionRequired_ = false;

    // The loop's thread only.
    LoginClientFactory createLoginClient_;
    HostResolver resolveHost_;
    ThreadStarter startLookUp_;
    bool processing_ = false;
    int inactivityCheckCountdown_ = 0;
    std::chrono::milliseconds period_ = kCyclePeriod;
};
