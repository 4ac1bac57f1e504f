#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/ports/ivp_side.h"
#include "client/task/client_task.h"

/// An IVP side without a network. The test plays the IVP thread, with RunActions, and the far end. Any thread.
///
/// Both tokens of a call are its connection id.
class FakeIvpSide final : public IvpSide {
public:
    /// What has left the tasks' queues or was done to the IVP side, each in order.
    struct Traffic {
        std::vector<IClientTask::OtherCallAction> requests;
        std::vector<IClientTask::ConferenceAction> conferenceActions;
        std::vector<IClientTask::ConfConferenceAction> links;
        IClientAudioRouteList routes;

        /// The operations that queue nothing, such as "Start" or "SetInputGain 6".
        std::vector<std::string> controls;
    };

    /// Places calls, begins hang-ups and works off queues, for the tasks that were handed over.
    void RunActions();

    /// The far end answers a call that is being set up. False when there is none.
    bool Answer(int connectionId);

    /// The server authenticates the call's data connection.
    void Authenticate(int connectionId);

    /// The call ends: it breaks, or its hang-up completes.
    void EndCall(int connectionId);

    /// The task of a call that was placed and has not ended, or null.
    std::shared_ptr<IClientTask> TaskInCall(int connectionId) const;

    /// Returns what has happened since the last time.
    Traffic TakeTraffic();

    void Init(IClientCommandIF& /*commands*/) override { Record("Init"); }
    void Start() override { Record("Start"); }
    void Stop() override { Record("Stop"); }
    void Pause() override { Record("Pause"); }
    void Resume() override { Record("Resume"); }
    void InitializeIvpSocket() override { Record("InitializeIvpSocket"); }
    void MuteOutgoingAudio(bool mute) override { Record("MuteOutgoingAudio", mute); }
    std::uint16_t GetSrcCallNumberReservation() override { return ++lastCallNumber_; }
    void ProcessCallAction(std::shared_ptr<IClientTask> task) override;
    void ProcessConfConfLinkAction(std::shared_ptr<IClientTask> task) override;
    std::shared_ptr<CallControl> FindConnection(std::uint64_t ivpToken) override;

    /// Gives the token as `packetsIncoming`.
    IClientConnectionStatistics GetStatistics(std::uint16_t dataConnectionToken) override;

    /// The age of every call.
    std::atomic<std::chrono::milliseconds> callAge{};

private:
    class Call;

    template <class... Numbers>
    void Record(std::string operation, Numbers... numbers) {
        ((operation += " " + std::to_string(numbers)), ...);
        const std::lock_guard lock{mutex_};
        traffic_.controls.push_back(std::move(operation));
    }

    void RunCallAction(const std::shared_ptr<IClientTask>& task);
    void DrainQueues(IClientTask& task);

    std::atomic<std::uint16_t> lastCallNumber_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<IClientTask>> callActions_;
    std::vector<std::shared_ptr<IClientTask>> linkActions_;
    std::map<int, std::shared_ptr<IClientTask>> calls_;
    Traffic traffic_;
};
