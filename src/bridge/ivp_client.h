#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "client/ports/ivp_side.h"
#include "foundation/singleton.h"

class FCAction;
class IClientAudioManager;
class IClientIvpManager;

/// The IVP side as the client core sees it: owns the audio manager and the IVP thread, and turns what the task loop
/// asks for into actions on that thread.
///
/// One thread calls SetIvpManager(), Init() and Start(), in this order; the rest is for any thread.
class IClientIvpClient final : public IvpSide, public Singleton<IClientIvpClient> {
public:
    IClientIvpClient();
    ~IClientIvpClient() override;

    /// The manager is not owned, and uses this object's audio manager. Its owner calls StopWorkers(), takes it back
    /// with null and destroys it, all before this object goes.
    void SetIvpManager(IClientIvpManager* manager) { manager_ = manager; }
    IClientIvpManager* GetIvpManager() const { return manager_; }
    /// Null before Init(), and when the settings name no driver that this client has.
    IClientAudioManager* GetAudioManager() const { return audioManager_.get(); }
    IClientCommandIF* GetCommands() const { return commands_; }

    void Init(IClientCommandIF& commands) override;
    void Start() override;
    /// Start() without the thread, for whoever steps the scheduler.
    void StartPeriodicActions();
    /// Removes the audio routes. The IVP thread goes on.
    void Stop() override;
    /// Terminates the scheduler and waits for the IVP thread, for good. Not from that thread.
    void StopWorkers() override;

    void Pause() override;
    void Resume() override;
    void InitializeIvpSocket() override;
    void MuteOutgoingAudio(bool mute) override;

    std::uint16_t GetSrcCallNumberReservation() override;
    void ProcessCallAction(std::shared_ptr<IClientTask> task) override;
    void ProcessConfConfLinkAction(std::shared_ptr<IClientTask> task) override;
    void HangupAllCalls();
    std::shared_ptr<CallControl> FindConnection(std::uint64_t ivpToken) override;

    IClientConnectionStatistics GetStatistics(std::uint16_t dataConnectionToken) override;
    void PauseIvpStats();
    void ResumeIvpStats();

private:
    void IvpProcessing();

    std::atomic<IClientIvpManager*> manager_ = nullptr;
    IClientCommandIF* commands_ = nullptr;
    std::unique_ptr<IClientAudioManager> audioManager_;
    const std::shared_ptr<FCAction> statisticsAction_;

    std::mutex threadMutex_;  ///< Guards the two below.
    bool stopped_ = false;
    std::thread ivpThread_;
};
