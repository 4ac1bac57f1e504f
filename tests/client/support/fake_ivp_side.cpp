/*
 * Plays the call side of the client by moving tasks through their statuses and recording what they
 * send. Tasks handed over wait in two lists until RunActions works them off: a wanted call goes to
 * SettingUpCall, Answer makes it CallInProgress, and later passes empty its queues into traffic_.
 * EndCall takes the task out of calls_ again. One non-recursive mutex guards the lists, calls_ and
 * traffic_, so code that holds it must not call Record or TaskInCall, which lock it themselves.
 */
#include "client/support/fake_ivp_side.h"

#include <utility>

using enum IClientTask::TaskStatus;

// Refers to the side, not to one call: the recorded text does not tell which call was meant, and
// all handles report the same age. A handle must not outlive the side.
class FakeIvpSide::Call final : public CallControl {
public:
    explicit Call(FakeIvpSide& side) : side_(side) {}

    std::chrono::milliseconds GetAge() const override { return side_.callAge; }
    void PauseMedia(Direction direction) override { side_.Record("PauseMedia", direction); }
    void ResumeMedia(Direction direction) override { side_.Record("ResumeMedia", direction); }
    void SetInputGain(short gain) override { side_.Record("SetInputGain", gain); }
    void SetOutputGain(short gain) override { side_.Record("SetOutputGain", gain); }
    void SetInputGainOffset(short offset) override { side_.Record("SetInputGainOffset", offset); }
    void SetOutputGainOffset(short offset) override { side_.Record("SetOutputGainOffset", offset); }
    void ResetEchoCancel(int value) override { side_.Record("ResetEchoCancel", value); }
    void UpdateEchoCancel(const EchoCancelUpdate& update) override {
        side_.Record("UpdateEchoCancel", update.values[0]);
    }
    void SetFFTDetectionParameters(bool enable) override { side_.Record("SetFFTDetectionParameters", enable); }

    void SetSilenceDetectParameters(const SilenceDetection& parameters) override {
        side_.Record("SetSilenceDetectParameters", parameters.threshold);
    }

private:
    FakeIvpSide& side_;
};

void FakeIvpSide::ProcessCallAction(std::shared_ptr<IClientTask> task) {
    const std::lock_guard lock{mutex_};
    callActions_.push_back(std::move(task));
}

void FakeIvpSide::ProcessConfConfLinkAction(std::shared_ptr<IClientTask> task) {
    const std::lock_guard lock{mutex_};
    linkActions_.push_back(std::move(task));
}

std::shared_ptr<CallControl> FakeIvpSide::FindConnection(std::uint64_t ivpToken) {
    return TaskInCall(static_cast<int>(ivpToken)) ? std::make_shared<Call>(*this) : nullptr;
}

IClientConnectionStatistics FakeIvpSide::GetStatistics(std::uint16_t dataConnectionToken) {
    return {.packetsIncoming = dataConnectionToken};
}

void FakeIvpSide::RunActions() {
    const std::lock_guard lock{mutex_};
    // Emptying the list first means that a task gets one step for each hand-over. Whoever changes
    // the task later must hand it over again to have the change acted on.
    for (const auto& task : std::exchange(callActions_, {})) RunCallAction(task);
    for (const auto& task : std::exchange(linkActions_, {})) {
        while (const auto link = task->DequeueConfConferenceAction()) traffic_.links.push_back(*link);
    }
}

// Takes at most one step for the task, with mutex_ held by RunActions. A wanted call therefore
// needs one pass to be placed, then Answer, then another hand-over and pass before its queues are
// drained.
void FakeIvpSide::RunCallAction(const std::shared_ptr<IClientTask>& task) {
    const auto status = task->GetTaskStatus();
    const bool isWanted = task->GetLifeCycleActionStatus() == IClientTask::LifeCycleActionStatus_StayConnected;
    if (status == TaskStatus_ToDoCallSetup && isWanted) {
        task->SetDataConnectionToken(static_cast<std::uint16_t>(task->GetTaskId()));
        task->SetTaskStatus(TaskStatus_SettingUpCall);
        calls_[task->GetTaskId()] = task;
    } else if (status == TaskStatus_ToDoCallSetup) {
        // No longer wanted before it was placed, so it is cleared at once. It has no entry in
        // calls_, and EndCall would find nothing to finish.
        task->SetTaskStatus(TaskStatus_CallCleared);
    } else if (!isWanted && (status == TaskStatus_SettingUpCall || status == TaskStatus_CallInProgress)) {
        // The task stays in calls_ while it is clearing, until EndCall completes the hang-up.
        task->SetTaskStatus(TaskStatus_ClearingCall);
    } else if (status == TaskStatus_CallInProgress) {
        DrainQueues(*task);
    }
}

void FakeIvpSide::DrainQueues(IClientTask& task) {
    // Requests and conference actions stay in the task's queues until Authenticate has been
    // called. Audio routes below do not wait for that.
    if (task.IsDataConnectionAuthenticated()) {
        while (const auto request = task.DequeueOtherCallAction()) traffic_.requests.push_back(*request);
        while (const auto action = task.DequeueConferenceAction()) {
            traffic_.conferenceActions.push_back(*action);
            // Tells the task what was sent, which is what RejoinRequestedConferences works from
            // when it queues conferences again.
            task.UpdateConferenceStatusRequestList(*action);
        }
    }
    while (const auto route = task.DequeueAudioRouteAction()) {
        traffic_.routes.push_back(*route);
        task.UpdateCurrentAudioRoutes(*route);
    }
}

bool FakeIvpSide::Answer(int connectionId) {
    const auto task = TaskInCall(connectionId);
    if (!task || task->GetTaskStatus() != TaskStatus_SettingUpCall) return false;
    task->SetIvpToken(connectionId);
    task->SetTaskStatus(TaskStatus_CallInProgress);
    // This does not undo a request to clear, so a hang-up asked for during setup still takes
    // effect in a later pass.
    task->ResetLifeCycleActionStatus();
    return true;
}

void FakeIvpSide::Authenticate(int connectionId) {
    if (const auto task = TaskInCall(connectionId)) task->SetDataConnectionAuthenticated();
}

void FakeIvpSide::EndCall(int connectionId) {
    const std::lock_guard lock{mutex_};
    // Extracting makes a second EndCall for the same id do nothing, and the node keeps the task
    // alive while its tokens and status are set.
    const auto call = calls_.extract(connectionId);
    if (call.empty()) return;
    call.mapped()->SetIvpToken(0);
    call.mapped()->SetDataConnectionToken(0);
    call.mapped()->SetTaskStatus(TaskStatus_CallCleared);
}

std::shared_ptr<IClientTask> FakeIvpSide::TaskInCall(int connectionId) const {
    const std::lock_guard lock{mutex_};
    const auto call = calls_.find(connectionId);
    return call == calls_.end() ? nullptr : call->second;
}

FakeIvpSide::Traffic FakeIvpSide::TakeTraffic() {
    const std::lock_guard lock{mutex_};
    return std::exchange(traffic_, {});
}
