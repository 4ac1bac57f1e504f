/// The work that IClientIvpClient has done on the IVP thread. An action keeps its task alive.
#pragma once

#include <memory>

#include "foundation/scheduling/action.h"

class IClientIvpClient;
class IClientIvpManager;
class IClientTask;

/// Does what a task's status and life cycle ask for: places its call, hangs it up, or works off its queues.
class IClientIvpCallAction final : public FCPeriodicAction {
public:
    enum class Command { TaskBased, HangUpAll };

    IClientIvpCallAction(IClientIvpClient& client, std::shared_ptr<IClientTask> task, Command command);
    bool Run() override;

private:
    /// True while work waits.
    bool ProcessTaskBasedOperation(IClientIvpManager& manager);
    void PlaceCall(IClientIvpManager& manager);
    void HangUp(IClientIvpManager& manager);
    bool RunQueues(IClientIvpManager& manager);
    void ApplyAudioRoutes(IClientIvpManager& manager);

    IClientIvpClient& client_;
    const std::shared_ptr<IClientTask> task_;
    const Command command_;
};

/// Sends a task's waiting conference-link requests. The task loop makes a new one when more come.
class IClientIvpConfConfLinkAction final : public FCPeriodicAction {
public:
    IClientIvpConfConfLinkAction(IClientIvpClient& client, std::shared_ptr<IClientTask> task);
    bool Run() override;

private:
    IClientIvpClient& client_;
    const std::shared_ptr<IClientTask> task_;
};

/// Twice a second: reports the calls that lost their device, and polls the device inventory.
class IClientAudioDeviceRefreshAction final : public FCPeriodicAction {
public:
    explicit IClientAudioDeviceRefreshAction(IClientIvpClient& client);
    bool Run() override;

private:
    /// Polling rests for this many runs after a change.
    static constexpr int kRunsAfterChange = 10;

    IClientIvpClient& client_;
    int runsSinceChange_ = kRunsAfterChange;
};

/// Once a minute: refreshes the calls' statistics.
class IClientIvpStatisticsAction final : public FCPeriodicAction {
public:
    explicit IClientIvpStatisticsAction(IClientIvpClient& client);
    bool Run() override;

private:
    IClientIvpClient& client_;
};
