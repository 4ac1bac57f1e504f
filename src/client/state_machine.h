#pragma once

#include <memory>

#include "client/ports/ivp_side.h"
#include "client/ports/login_client.h"
#include "client/task/host_lookup.h"

/// A task in the manager's lists, with the client that logs it on once it has needed one, and the look-up of its
/// media server while one runs.
struct ManagedTask {
    std::shared_ptr<IClientTask> task;
    std::shared_ptr<LoginClient> loginClient = {};
    std::shared_ptr<HostLookUp> mediaServerLookUp = {};

    /// Whether the IVP side or a log-on still works on the task.
    bool HasRef() const { return task.use_count() > 1 || (loginClient && loginClient->IsThreadRunning()); }
};

/// What the state machine knows of the manager during one cycle.
struct TaskCycle {
    IvpSide& ivp;
    const LoginClientFactory& createLoginClient;
    const HostResolver& resolveHost;
    const ThreadStarter& startLookUp;
    bool shuttingDown;
    bool backoffEnabled;
};

enum class TaskOutcome {
    Keep,
    KeepAndHurry,  ///< The task can go on at once: the next cycle need not wait.
    Drop,          ///< The task has ended, in TaskStatus_CallCleared.
};

/// Takes one task one step through its states: starts its log-on, hands its call to the IVP side, counts down to its
/// reconnection, or gives it up. Never waits. Task loop, with the manager's lock held.
TaskOutcome ProcessTask(ManagedTask& managed, const TaskCycle& cycle);

/// Whether the task's log-on has failed in a way that is not tried again.
bool HasFailedForGood(const IClientTask& task);
