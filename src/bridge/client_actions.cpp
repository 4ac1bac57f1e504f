/*
 * Runs the client's periodic work on calls and audio devices. Each action fetches the manager or
 * the audio manager anew from the client in Run() and copes with its absence. The result of Run()
 * says whether the action is wanted again, and SetTimePeriod sets the pause before that. The call
 * action is driven by the status and life cycle of its task, which it reads at each run and moves
 * on as it places or clears the call.
 */
#include "bridge/client_actions.h"

#include <utility>

#include "audio/audio_manager.h"
#include "audio/inventory/device_info_manager.h"
#include "bridge/bridge_log.h"
#include "bridge/ivp_client.h"
#include "bridge/ivp_manager.h"
#include "client/task/client_task.h"

using namespace std::chrono_literals;
using enum IClientTask::TaskStatus;

namespace {

// The action result a task gets when the audio manager turns down one of its routes.
constexpr int kRouteRefused = 1;

bool StaysConnected(const IClientTask& task) {
    return task.GetLifeCycleActionStatus() == IClientTask::LifeCycleActionStatus_StayConnected;
}

}  // namespace

IClientIvpCallAction::IClientIvpCallAction(IClientIvpClient& client, std::shared_ptr<IClientTask> task, Command command)
    : FCPeriodicAction("IvpClientCallAction", 0ms), client_(client), task_(std::move(task)), command_(command) {}

bool IClientIvpCallAction::Run() {
    auto* manager = client_.GetIvpManager();
    if (!manager) {
        IVP_CLIENT_LOG(2, "IClientIvpCallAction::Run() ERROR ivpMgr is NULL");
        return false;
    }
    // Comes before the test of the task, since hanging up all calls needs none.
    if (command_ == Command::HangUpAll) {
        manager->DisconnectAll();
        return false;
    }
    if (!task_) {
        IVP_CLIENT_LOG(2, "IClientIvpCallAction::Run() ERROR task is NULL");
        return false;
    }
    // A task whose call is cleared is finished, so the action ends without touching the manager.
    return task_->GetTaskStatus() != TaskStatus_CallCleared && ProcessTaskBasedOperation(*manager);
}

bool IClientIvpCallAction::ProcessTaskBasedOperation(IClientIvpManager& manager) {
    const auto status = task_->GetTaskStatus();
    IVP_CLIENT_LOG(32, "IClientIvpCallAction() ProcessTaskBasedOperation taskId="
                           << task_->GetTaskId() << " taskStatus = " << status
                           << " lifeCycleActionStatus = " << task_->GetLifeCycleActionStatus());

    // A call still to be set up is placed. One being set up or in progress is hung up once its
    // life cycle no longer asks to stay connected. Otherwise a call in progress works off its
    // queues, and one still being set up is left alone. Only the queues can ask for another run.
    if (status == TaskStatus_ToDoCallSetup) {
        PlaceCall(manager);
    } else if (status != TaskStatus_SettingUpCall && status != TaskStatus_CallInProgress) {
        IVP_CLIENT_LOG(2, "IClientIvpCallAction::Run() taskStatus invalid, taskId="
                              << task_->GetTaskId() << ", status=" << IClientTask::GetTaskStatusAsString(status) << "("
                              << status << ")");
    } else if (!StaysConnected(*task_)) {
        HangUp(manager);
    } else if (status == TaskStatus_CallInProgress) {
        return RunQueues(manager);
    }
    return false;
}

void IClientIvpCallAction::PlaceCall(IClientIvpManager& manager) {
    if (StaysConnected(*task_)) {
        IVP_CLIENT_LOG(32, "IClientIvpCallAction::Run() Making call, taskId=" << task_->GetTaskId());
        if (manager.MakeCall(task_)) return;
    } else {
        IVP_CLIENT_LOG(
            32, "IClientIvpCallAction::Run() Call cleared already BEFORE initiated, taskId=" << task_->GetTaskId());
    }
    // Reached when the call was given up before it began and when MakeCall refused it, so the task
    // does not stay in the set-up state.
    task_->SetTaskStatus(TaskStatus_CallCleared);
}

void IClientIvpCallAction::HangUp(IClientIvpManager& manager) {
    IVP_CLIENT_LOG(32, "IClientIvpCallAction::Run() Hanging up call, taskId=" << task_->GetTaskId());
    // Set before the hang-up is tried, so that the task already counts as clearing while the
    // manager works on it. If the hang-up fails, ClearTask finishes the job instead.
    task_->SetTaskStatus(TaskStatus_ClearingCall);
    if (manager.HangupCall(*task_)) return;
    IVP_CLIENT_LOG(32, "IClientIvpCallAction() HANGUP FAILED, taskID=" << task_->GetTaskId());
    manager.ClearTask(*task_);
}

bool IClientIvpCallAction::RunQueues(IClientIvpManager& manager) {
    // Calls and conference requests wait until the data connection is authenticated. Audio routes,
    // applied further down, do not.
    if (task_->IsDataConnectionAuthenticated() && task_->IsOtherCallActionWaiting()) {
        IVP_CLIENT_LOG(32, "IClientIvpCallAction::Run() Running Other Call action, taskId=" << task_->GetTaskId());
        manager.RunOtherCallAction(*task_);
    }
    if (task_->IsDataConnectionAuthenticated() && task_->IsConferenceActionWaiting()) {
        IVP_CLIENT_LOG(32, "IClientIvpCallAction::Run() Running Conference action, taskId=" << task_->GetTaskId());
        manager.RunConferenceAction(*task_);
    }
    ApplyAudioRoutes(manager);

    SetTimePeriod(50ms);
    // A conference request that still waits for authentication keeps the action running, with a
    // new try every 50 ms.
    return task_->IsConferenceActionWaiting() || task_->IsAudioRouteActionWaiting();
}

void IClientIvpCallAction::ApplyAudioRoutes(IClientIvpManager& manager) {
    // Empties the queue in one run. A route is taken off before it is tried, so one that fails, or
    // that finds no audio manager, is not tried again.
    while (const auto route = task_->DequeueAudioRouteAction()) {
        IVP_CLIENT_LOG(16, "ProcessTaskBasedOperation() set audio route, token="
                               << task_->GetIvpToken() << ", devId=" << route->devIdx << ", portId=" << route->portIdx
                               << ", dir=" << (route->isPlayback ? "Playback" : "Capture")
                               << ", level=" << route->level);
        auto* audio = client_.GetAudioManager();
        if (!audio) {
            IVP_CLIENT_LOG(4, "ProcessTaskBasedOperation() - portaudio manager NULL !!");
        } else if (audio->SetConnectionAudioRoute(task_->GetIvpToken(), *route)) {
            // Recorded only after the audio manager has accepted the route, and before the online
            // status is sent.
            task_->UpdateCurrentAudioRoutes(*route);
            if (task_->IsDataConnectionAuthenticated()) manager.UpdateOnlineStatus(*task_);
        } else {
            task_->SetActionResult(kRouteRefused);
        }
    }
}

IClientIvpConfConfLinkAction::IClientIvpConfConfLinkAction(IClientIvpClient& client, std::shared_ptr<IClientTask> task)
    : FCPeriodicAction("IvpClientConfConfLinkActionn", 0ms), client_(client), task_(std::move(task)) {}

bool IClientIvpConfConfLinkAction::Run() {
    auto* manager = client_.GetIvpManager();
    // Runs once whatever happens. The task is used without a test, so this action must be made
    // with one.
    if (manager && task_->IsDataConnectionAuthenticated()) manager->RunConfConferenceAction(*task_);
    return false;
}

IClientAudioDeviceRefreshAction::IClientAudioDeviceRefreshAction(IClientIvpClient& client)
    : FCPeriodicAction("AudioDeviceRefreshAction", 0ms), client_(client) {}

bool IClientAudioDeviceRefreshAction::Run() {
    if (auto* audio = client_.GetAudioManager()) {
        if (const auto lost = audio->CheckAndHandleStreamCleanUp())
            client_.GetCommands()->OnAudioDeviceDisconnect(lost->tokens);
    }
    // The counter starts at its limit, so the first run polls. A change sets it to 0 and the same
    // run raises it to 1, so the next poll comes ten runs, or about five seconds, later.
    // IsDestroyed() is asked first because Instance() must not be used after the inventory is
    // gone.
    if (runsSinceChange_ >= kRunsAfterChange && !PortAudioInfoManager::IsDestroyed() &&
        PortAudioInfoManager::Instance()->PollDeviceConfigurationChange() != 0) {
        runsSinceChange_ = 0;
    }
    if (runsSinceChange_ < kRunsAfterChange) ++runsSinceChange_;
    SetTimePeriod(500ms);
    return true;
}

IClientIvpStatisticsAction::IClientIvpStatisticsAction(IClientIvpClient& client)
    : FCPeriodicAction("IClientIvpStatisticsAction", 60s), client_(client) {}

bool IClientIvpStatisticsAction::Run() {
    auto* manager = client_.GetIvpManager();
    if (manager) manager->RefreshConnectionStatistics(true);
    // Without a manager there are no calls to measure, and the action ends.
    return manager != nullptr;
}
