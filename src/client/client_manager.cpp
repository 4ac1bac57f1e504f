// The manager's life, its task loop and its access to the tasks. The commands are in commands/.

#include "client/client_manager.h"

#include <algorithm>
#include <utility>

#include "client/client_log.h"
#include "client/settings/client_config.h"
#include "foundation/system/socket.h"

namespace {

/// How many cycles the connections get to hang up.
constexpr int kShutdownCycles = 5;

constexpr int kCyclesBetweenInactivityChecks = 10;

/// So many ended connections can still be asked for their status.
constexpr std::size_t kInactiveTasksKept = 5;

}  // namespace

IClientManager::IClientManager() {
    FC_LOG(4, kClientLog,
           "-------[ IClientManager Version = \"" << IClientConfig::GetSoftwareVersion() << "\" ]------");
}

IClientManager::~IClientManager() {
    // While every member is alive: a delegate may issue commands from its log-on thread.
    CancelLogins();
}

void IClientManager::Init(ClientServices services, E_InstanceType instanceType,
                          std::chrono::seconds inactivityTimeout) {
    FC_LOG(4, kClientLog, "IClientManager::Init( " << inactivityTimeout.count() << " )");
    ivp_ = &services.ivp;
    devices_ = &services.devices;
    createLoginClient_ = std::move(services.createLoginClient);
    resolveHost_ = services.resolveHost
                       ? std::move(services.resolveHost)
                       : HostResolver{[](const std::string& host) { return FCSock::GetIPByName(host); }};
    startLookUp_ = services.startLookUp ? std::move(services.startLookUp) : ThreadStarter{StartThread};
    instanceType_ = instanceType;

    inactivityTimeout_ = std::max(inactivityTimeout, std::chrono::seconds::zero());
    if (inactivityTimeout.count() > 0) {
        FC_LOG(4, kClientLog,
               "Init() Inactivity Timeout enabled, timeout[usec]="
                   << std::chrono::microseconds{inactivityTimeout}.count());
    }
    StampActivity();
    inactivityCheckCountdown_ = kCyclesBetweenInactivityChecks;
    processing_ = true;
    shuttingDown_ = false;
    shutdownCountdown_ = kShutdownCycles;

    services.ivp.Init(*this);
    if (const std::lock_guard lock{muteMutex_}; isOutgoingAudioMuted_) services.ivp.MuteOutgoingAudio(true);
    FC_LOG(32, kClientLog, "IClientManager::Init() leaving");
}

void IClientManager::Start() {
    FC_LOG(4, kClientLog, "IClientManager::Start() - the main application process is starting !!!");
    if (IvpSide* ivp = ivp_) ivp->Start();
    StampActivity();
    period_ = kCyclePeriod;
    running_ = true;
    ProcessTaskList();
    running_ = false;
    FC_LOG(32, kClientLog, "IClientManager::Start() leaving");
}

void IClientManager::Stop() {
    FC_LOG(32, kClientLog, "IClientManager::Stop()");
    CancelLogins();
    if (IvpSide* ivp = ivp_) ivp->Stop();
    FC_LOG(4, kClientLog, "IClientManager::Stop() IvpClient stopped");
}

void IClientManager::Wait() {
    FC_LOG(16, kClientLog, "IClientManager::Wait()");
    FC_LOG(16, kClientLog, "IClientManager::Wait() returned from IvpClient Wait");
}

void IClientManager::StopWorkers() {
    SetShutdownSignalFlag();
    CancelLogins();
}

void IClientManager::Pause() {
    if (IvpSide* ivp = ivp_) ivp->Pause();
}

void IClientManager::Resume() {
    if (IvpSide* ivp = ivp_) ivp->Resume();
}

void IClientManager::InitIvpSocket() {
    if (IvpSide* ivp = ivp_) ivp->InitializeIvpSocket();
}

void IClientManager::EnableBackoff() {
    FC_LOG(8, kClientLog, "IClientManager::EnableBackoff()");
    backoffEnabled_ = true;
}

void IClientManager::SetShutdownSignalFlag() {
    isShutdownSignal_ = true;
    ActivateTaskProcessing_nolock();
}

bool IClientManager::ShutDownApplication(int shutdownPeriodInCycles) {
    FC_LOG(4, kClientLog, "ShutDownApplication() shutdownPeriod[processingUnits]=" << shutdownPeriodInCycles);
    shutdownCountdown_ = shutdownPeriodInCycles;
    shuttingDown_ = true;
    return true;
}

void IClientManager::ActivateTaskProcessing_nolock() {
    // Remembered, so that a key pressed while the loop is busy does not wait for a whole period.
    const std::lock_guard lock{wakeMutex_};
    wakeRequested_ = true;
    wakeCondition_.notify_one();
}

void IClientManager::ProcessTaskList() {
    while (const auto period = RunCycle()) {
        std::unique_lock lock{wakeMutex_};
        wakeCondition_.wait_for(lock, *period, [this] { return wakeRequested_; });
        wakeRequested_ = false;
    }
}

std::optional<std::chrono::milliseconds> IClientManager::RunCycle() {
    if (!processing_) return std::nullopt;

    if (isShutdownSignal_ && !shuttingDown_) {
        FC_LOG(4, kClientLog, "ProcessTaskList() SHUTDOWN flag signalled, shutting down application");
        ShutDownApplication(kShutdownCycles);
    }
    if (!shuttingDown_) CheckInactivity();
    if (ProcessActiveTasks()) TrimInactiveTasks();
    if (shuttingDown_) CountDownShutdown();

    if (!processing_) return std::nullopt;
    return period_;
}

void IClientManager::CheckInactivity() {
    if (inactivityTimeout_.load().count() == 0 || inactivityCheckCountdown_-- > 0) return;
    inactivityCheckCountdown_ = kCyclesBetweenInactivityChecks;
    if (IsActivityTimeoutElapsed()) {
        FC_LOG(4, kClientLog, "ProcessTaskList() Activity Timeout ELAPSED, shutting down application");
        ShutDownApplication(kShutdownCycles);
    }
}

bool IClientManager::ProcessActiveTasks() {
    const TaskCycle cycle{*ivp_, createLoginClient_, resolveHost_, startLookUp_, shuttingDown_, backoffEnabled_};
    bool needsTrim = false;

    const std::lock_guard lock{mutex_};
    for (auto managed = activeTasks_.begin(); managed != activeTasks_.end();) {
        const TaskOutcome outcome = ProcessTask(*managed, cycle);
        period_ = outcome == TaskOutcome::KeepAndHurry ? std::chrono::milliseconds::zero() : kCyclePeriod;
        if (outcome != TaskOutcome::Drop) {
            ++managed;
            continue;
        }
        FC_LOG(16, kClientLog, "ProcessTaskList() removing task from list, taskID=" << managed->task->GetTaskId());
        inactiveTasks_.push_back(std::move(*managed));
        managed = activeTasks_.erase(managed);
        needsTrim = inactiveTasks_.size() > kInactiveTasksKept;
    }
    return needsTrim;
}

void IClientManager::TrimInactiveTasks() {
    std::vector<ManagedTask> trimmed;  // Destroyed after the lock is released: a log-on client joins its thread.

    const std::lock_guard lock{mutex_};
    while (inactiveTasks_.size() > kInactiveTasksKept) {
        ManagedTask& oldest = inactiveTasks_.front();
        if (oldest.HasRef()) {
            FC_LOG(2, kClientLog,
                   "ProcessTaskList() not removing task " << oldest.task->GetTaskId()
                                                          << " because it still has references");
            break;
        }
        trimmed.push_back(std::move(oldest));
        inactiveTasks_.pop_front();
    }
    FC_LOG(16, kClientLog,
           "ProcessTaskList() after list cleanup: activeTaskListSize="
               << activeTasks_.size() << ", inactiveTaskListSize=" << inactiveTasks_.size());
}

void IClientManager::CountDownShutdown() {
    const std::lock_guard lock{mutex_};
    if (activeTasks_.empty()) {
        processing_ = false;
        FC_LOG(4, kClientLog, "ProcessTaskList() Shutdown prepared, all tasks cleared, STOP processing");
    } else if (shutdownCountdown_-- <= 0) {
        processing_ = false;
        FC_LOG(4, kClientLog, "ProcessTaskList() Shutdown Countdown elapsed!! STOP processing");
    }
}

void IClientManager::CancelLogins() {
    std::vector<std::shared_ptr<LoginClient>> clients;
    {
        const std::lock_guard lock{mutex_};
        for (const auto* list : {&activeTasks_, &inactiveTasks_}) {
            for (const ManagedTask& managed : *list) {
                if (managed.loginClient) clients.push_back(managed.loginClient);
            }
        }
    }
    for (const auto& client : clients) client->Cancel();
}

void IClientManager::StampActivity() {
    if (inactivityTimeout_.load().count() != 0) lastActivity_ = SteadyClock::now();
}

bool IClientManager::IsActivityTimeoutElapsed() const {
    return SteadyClock::now() > lastActivity_.load() + inactivityTimeout_.load();
}

const IClientTask* IClientManager::FindRecentTask(const std::function<bool(const IClientTask&)>& matches) const {
    for (const auto* list : {&activeTasks_, &inactiveTasks_}) {
        for (const ManagedTask& managed : *list) {
            if (matches(*managed.task)) return managed.task.get();
        }
    }
    return nullptr;
}

bool IClientManager::WithTask(int connectionId, const TaskChange& use) const {
    const std::lock_guard lock{mutex_};
    const auto found = std::ranges::find_if(
        activeTasks_, [&](const ManagedTask& managed) { return managed.task->GetTaskId() == connectionId; });
    if (found == activeTasks_.end()) return false;
    use(*found->task);
    return true;
}

bool IClientManager::UseTask(int connectionId, const TaskChange& use) {
    if (connectionId == kNoConnection) return false;
    StampActivity();
    return WithTask(connectionId, use);
}

bool IClientManager::ChangeTask(int connectionId, const TaskChange& change, std::string_view command) {
    if (UseTask(connectionId, change)) {
        ActivateTaskProcessing_nolock();
        return true;
    }
    if (!command.empty()) LogTaskNotFound(2, command, connectionId);
    return false;
}
