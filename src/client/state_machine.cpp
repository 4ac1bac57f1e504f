#include "client/state_machine.h"

#include <algorithm>
#include <array>
#include <exception>

#include "client/client_log.h"
#include "client/events/bus_events.h"
#include "client/events/client_events.h"
#include "client/settings/client_config.h"
#include "client/task/client_task.h"
#include "foundation/md5.h"
#include "foundation/singleton.h"
#include "foundation/system/socket.h"

namespace {

using enum IClientTask::TaskStatus;
using enum IClientTask::LifeCycleActionStatus;

/// What the application is told of a failed log-on.
struct LoginFailure {
    int result;
    int reason;
    bool retry;
};

/// The results that have no name come only from a delegate.
constexpr std::array<LoginFailure, 11> kLoginFailures = {{
    {153, 0, true},
    {LoginResultCode_NoProcedure, 1, false},
    {LoginResultCode_NoServerAddress, 1, false},
    {LoginResultCode_BadUserName, 2, false},
    {LoginResultCode_MatrixFailure6, 3, true},
    {LoginResultCode_ConnectFailed, 4, true},
    {LoginResultCode_MatrixFailure7, 5, true},
    {144, 6, false},
    {159, 7, false},
    {LoginResultCode_RequestFailed, 8, false},
    {1032, 9, false},
}};

LoginFailure ClassifyFailure(int result) {
    const auto known = std::ranges::find(kLoginFailures, result, &LoginFailure::result);
    return known != kLoginFailures.end() ? *known : LoginFailure{result, 1, true};
}

/// A call that lasted longer has worked, so the back-off starts over.
constexpr std::chrono::seconds kShortCall{4};

/// One step of one task. It acts on the life cycle and the status as they were when it began.
class Step {
public:
    Step(ManagedTask& managed, const TaskCycle& cycle)
        : managed_(managed),
          cycle_(cycle),
          task_(*managed.task),
          schedule_(task_.GetReconnectSchedule()),
          lifeCycle_(task_.GetLifeCycleActionStatus()),
          status_(task_.GetTaskStatus()) {}

    TaskOutcome Run() {
        if (cycle_.shuttingDown) task_.SetToBeCleared();
        if (status_ != TaskStatus_CallInProgress && status_ != TaskStatus_Authenticating) {
            FC_LOG(status_ == TaskStatus_ToBeAuthenticated ? 32 : 64, kClientLog, Label() << " " << StatusText());
        }

        switch (status_) {
            case TaskStatus_Idle:
                return Drop();
            case TaskStatus_ToBeAuthenticated:
            case TaskStatus_Authenticated:
            case TaskStatus_AuthenticationFailed:
                return BeforeCall();
            case TaskStatus_SettingUpCall:
                return HangUpIfAsked();
            case TaskStatus_CallInProgress:
                return InCall();
            case TaskStatus_CallCleared:
                return IsBeingCleared() ? FinalClear() : ReconnectLater();
            case TaskStatus_CallSetupFailed:
                return IsBeingCleared() ? Drop() : RetryLater();
            case TaskStatus_ToBeReconnected:
                return IsBeingCleared() ? Drop() : CountDown();
            case TaskStatus_Authenticating:
            case TaskStatus_ToDoCallSetup:
            case TaskStatus_ClearingCall:
                break;  // Another thread has the next move.
        }
        return TaskOutcome::Keep;
    }

private:
    std::string Label() const { return "ProcessTask() taskId=" + std::to_string(task_.GetTaskId()); }

    std::string StatusText() const {
        return "taskStatus=" + std::string{IClientTask::GetTaskStatusAsString(status_)} + "[" +
               std::to_string(status_) + "]";
    }

    bool IsBeingCleared() const { return lifeCycle_ >= LifeCycleActionStatus_ToBeCleared; }

    TaskOutcome Drop() {
        task_.SetTaskStatus(TaskStatus_CallCleared);
        return TaskOutcome::Drop;
    }

    TaskOutcome BeforeCall() {
        const bool isNew = status_ == TaskStatus_ToBeAuthenticated;
        if (lifeCycle_ == LifeCycleActionStatus_ToBeCleared) {
            if (isNew) FC_LOG(16, kClientLog, Label() << "LifeCycleActionStatus_ToBeCleared");
            return Drop();
        }
        if (lifeCycle_ > LifeCycleActionStatus_ToBeReconnected) {
            FC_LOG(isNew ? 32 : 16, kClientLog,
                   Label() << " " << StatusText() << " INVALID lifecycleActionStatus (" << lifeCycle_
                           << ") !! deactivating task");
            return Drop();
        }
        if (status_ == TaskStatus_AuthenticationFailed) return ReportFailure();

        // The call that is about to be placed is the reconnection that was asked for.
        if (lifeCycle_ == LifeCycleActionStatus_ToBeReconnected) {
            if (isNew) FC_LOG(16, kClientLog, Label() << "LifeCycleActionStatus_ToBeReconnected");
            task_.ResetLifeCycleActionStatus();
        }
        return isNew ? StartLogin() : SetUpCall();
    }

    TaskOutcome StartLogin() {
        // Each attempt looks the media server up afresh.
        task_.SetMediaServerIp(task_.GetProfile().mediaServerAddress, "");
        const ConnectionProfile profile = task_.GetProfile();
        if (profile.loginDelegate) {
            if (profile.loginDelegate->IsBusy()) profile.loginDelegate->Abort();
            return AskLoginClient();
        }

        switch (profile.connectionType) {
            case IClientCommandIF::ConnectionType_User:
            case IClientCommandIF::ConnectionType_KalimarChannel:
            case IClientCommandIF::ConnectionType_Meridax:
                return AskLoginClient();
            case IClientCommandIF::ConnectionType_Partyline:
            case IClientCommandIF::ConnectionType_IpInterface:
            case IClientCommandIF::ConnectionType_IpInterfaceB:
                return AskApplication(profile);
            case IClientCommandIF::ConnectionType_GenericNoAuth:
                ReserveCallNumber();
                task_.SetInitialHexKey(
                    FcMd5::CalcMD5AsHexStr(profile.password.c_str(), profile.userName.c_str(), /*raw=*/false));
                task_.SetTaskStatus(TaskStatus_Authenticated);
                return TaskOutcome::KeepAndHurry;
        }
        FC_LOG(2, kClientLog, Label() << " Unknown connection type = " << profile.connectionType);
        return TaskOutcome::Keep;
    }

    std::uint16_t ReserveCallNumber() {
        const std::uint16_t number = cycle_.ivp.GetSrcCallNumberReservation();
        task_.SetSrcCallNumber(number);
        return number;
    }

    TaskOutcome AskLoginClient() {
        if (!managed_.loginClient) managed_.loginClient = cycle_.createLoginClient();
        LoginClient& client = *managed_.loginClient;

        const bool isBusy = client.IsThreadRunning();
        if (!isBusy && client.SendAuthenticationRequest(ReserveCallNumber(), managed_.task)) {
            FC_LOG(16, kClientLog, Label() << ", auth requested SUCCESSFULLY taskStatus=" << task_.GetTaskStatus());
        } else if (!isBusy && task_.GetOpResult() == LoginResultCode_ThreadNotStarted) {
            FC_LOG(2, kClientLog, Label() << ", auth requested UNSUCCESSFULLY taskStatus=" << task_.GetTaskStatus());
        } else {
            FC_LOG(32, kClientLog, Label() << " taskStatus=" << task_.GetTaskStatus() << " Login Client BUSY");
        }
        return TaskOutcome::Keep;
    }

    /// The application is always asked, but its answer is only waited for when a log-on server is named.
    TaskOutcome AskApplication(const ConnectionProfile& profile) {
        ReserveCallNumber();
        task_.SetInitialHexKey(Singleton<IClientConfig>::Instance()->GetDefaultInitialHexKey());
        if (profile.loginServerPort != 0) {
            task_.SetTaskStatus(TaskStatus_Authenticating, LoginResultCode_Started);
        } else {
            task_.SetTaskStatus(TaskStatus_Authenticated, LoginResultCode_Passed);
        }
        PostBusEvent(fcEventConnectionIVP{eIVPSubclass::AuthenticateByApplication, task_.GetTaskId()});
        return TaskOutcome::KeepAndHurry;
    }

    TaskOutcome SetUpCall() {
        if (!IsMediaServerLookedUp()) return TaskOutcome::Keep;
        task_.QueueClientSpecificConferenceActions();
        task_.SetTaskStatus(TaskStatus_ToDoCallSetup);
        cycle_.ivp.ProcessCallAction(managed_.task);
        return TaskOutcome::Keep;
    }

    /// The IVP thread must not wait for a name server, where every other call would wait with it: a media server
    /// given by name is looked up here, on a thread of its own, before the call is handed over.
    bool IsMediaServerLookedUp() {
        const ConnectionProfile profile = task_.GetProfile();
        auto& lookUp = managed_.mediaServerLookUp;
        // Without any address the call fails where it is placed, as ever.
        if (profile.mediaServerAddress.empty() || ParseIpv4(profile.mediaServerAddress) ||
            !profile.mediaServerIp.empty()) {
            lookUp.reset();
            return true;
        }
        if (!lookUp || lookUp->Host() != profile.mediaServerAddress) {
            FC_LOG(16, kClientLog, Label() << " looking up the media server " << profile.mediaServerAddress);
            lookUp.reset();
            try {
                lookUp =
                    std::make_shared<HostLookUp>(profile.mediaServerAddress, cycle_.resolveHost, cycle_.startLookUp);
            } catch (const std::exception& error) {
                // As when the name is not found: this attempt's call fails for want of an address, and the next one
                // looks the name up again.
                FC_LOG(2, kClientLog,
                       Label() << " could not start the look-up of the media server " << profile.mediaServerAddress
                               << ": " << error.what());
                task_.SetMediaServerIp(profile.mediaServerAddress, profile.mediaServerAddress);
                return true;
            }
            return false;
        }
        const auto address = lookUp->Result();
        if (!address) return false;
        lookUp.reset();
        task_.SetMediaServerIp(profile.mediaServerAddress, *address);
        return true;
    }

    TaskOutcome ReportFailure() {
        const LoginFailure failure = ClassifyFailure(task_.GetOpResult());
        const TaskOutcome outcome = failure.retry ? RetryLater() : Drop();
        PostClientEvent(IClientMdxAuthticationFailed{task_.GetTaskId(), {failure.reason, failure.retry}});
        return outcome;
    }

    bool IsHangUpAsked() const {
        return lifeCycle_ == LifeCycleActionStatus_ToBeReconnected || lifeCycle_ == LifeCycleActionStatus_ToBeCleared;
    }

    TaskOutcome HangUpIfAsked() {
        if (!IsHangUpAsked()) return TaskOutcome::Keep;
        FC_LOG(16, kClientLog,
               Label() << ", call to be " << (IsBeingCleared() ? "CLEARED" : "RECONNECTED") << ", processing hangup, "
                       << StatusText());
        if (IsBeingCleared()) {
            task_.SetClearing();
        } else {
            task_.SetReconnecting();
        }
        cycle_.ivp.ProcessCallAction(managed_.task);
        return TaskOutcome::Keep;
    }

    TaskOutcome InCall() {
        schedule_.RestoreAutoReconnectTries();
        if (lifeCycle_ != LifeCycleActionStatus_StayConnected) {
            if (cycle_.backoffEnabled && IsHangUpAsked()) AdjustBackoffToCall();
            return HangUpIfAsked();
        }

        if (task_.TakeCallActionPending()) cycle_.ivp.ProcessCallAction(managed_.task);
        if (task_.IsDataConnectionAuthenticated() && task_.TakeConfLinkActionPending()) {
            cycle_.ivp.ProcessConfConfLinkAction(managed_.task);
        }
        return TaskOutcome::Keep;
    }

    void AdjustBackoffToCall() {
        const auto call = cycle_.ivp.FindConnection(task_.GetIvpToken());
        if (!call || std::chrono::floor<std::chrono::seconds>(call->GetAge()) > kShortCall) {
            schedule_.ResetBackoff();
        } else {
            schedule_.BackoffAutoReconnect();
        }
    }

    TaskOutcome ReconnectLater() {
        task_.SetTaskStatus(TaskStatus_ToBeReconnected);
        task_.ClearConferenceStatusList();
        task_.RejoinRequestedConferences();
        task_.ReactivateCurrentAudioRoutes();
        return TaskOutcome::Keep;
    }

    TaskOutcome FinalClear() {
        task_.ClearConferenceStatusList();
        task_.ClearCurrentAudioRoutes();
        return Drop();
    }

    TaskOutcome RetryLater() {
        task_.SetTaskStatus(TaskStatus_ToBeReconnected);
        if (cycle_.backoffEnabled) schedule_.BackoffAutoReconnect();
        return TaskOutcome::Keep;
    }

    TaskOutcome CountDown() {
        const bool wasAskedFor = lifeCycle_ == LifeCycleActionStatus_Reconnecting;
        const bool isDue =
            wasAskedFor && !cycle_.backoffEnabled ? schedule_.CountDownInitiated() : schedule_.CountDownAuto();
        if (!isDue) return TaskOutcome::Keep;
        if (!wasAskedFor && !schedule_.CheckAndDecreaseAutoReconnectTriesRemaining()) return Drop();

        task_.SetTaskStatus(TaskStatus_ToBeAuthenticated);
        task_.ResetLifeCycleActionStatus();
        schedule_.ResetReconnectCountDowns();
        return TaskOutcome::Keep;
    }

    ManagedTask& managed_;
    const TaskCycle& cycle_;
    IClientTask& task_;
    ReconnectSchedule& schedule_;
    const IClientTask::LifeCycleActionStatus lifeCycle_;
    const IClientTask::TaskStatus status_;
};

}  // namespace

TaskOutcome ProcessTask(ManagedTask& managed, const TaskCycle& cycle) {
    return Step{managed, cycle}.Run();
}

bool HasFailedForGood(const IClientTask& task) {
    return task.GetTaskStatus() == TaskStatus_AuthenticationFailed && !ClassifyFailure(task.GetOpResult()).retry;
}
