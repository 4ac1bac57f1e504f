#pragma once

#include <napi.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "addon/core/event_queue.h"
#include "addon/core/progress_worker.h"
#include "addon/core/rk_connect_mgr.h"
#include "addon/host_channel.h"
#include "foundation/singleton.h"

class IClientController;

namespace NIClient {

/// The module's state, one for the process: it brings the client up and down and joins it to the host's callbacks.
/// JavaScript threads, but for ExecuteRKAuthenticationRequest.
class Engine : public Singleton<Engine>, public RkConnectMgr::Link {
public:
    Engine();

    /// The first call creates the client, which then stops with the calling thread at the latest. Every call sends
    /// the events to `onProgress` from then on, and completes the call before.
    void Start(Napi::Value onProgress, Napi::Value onCompleted);

    /// Lets go of the host's callbacks, and stops a client that was started for good. Returns when its threads have
    /// ended.
    void Stop();
    void StopWorkers() override { Stop(); }

    bool IsStarted() const { return iClient_ != nullptr; }

    /// Throws std::logic_error before Start.
    IClientController& Controller() const;

    RkConnectMgr::CRkConnectMgr& RkBridge() { return *rkConnectMgr_; }
    void RegisterRkCallback(Napi::Value onRequest);
    void ExecuteRKAuthenticationRequest(std::string request) noexcept override;

    /// The last value given to setAppMode.
    std::atomic<int> currentAppMode{0};

private:
    void CreateClient();
    void ReleaseRkCallback();
    void ApplyAnswer(const RkConnectMgr::Settings& settings) override;

    EventQueue events_;
    const std::shared_ptr<RkConnectMgr::CRkConnectMgr> rkConnectMgr_;
    std::atomic<IClientController*> iClient_{nullptr};

    std::mutex rkChannelMutex_;
    std::unique_ptr<HostChannel> rkChannel_;

    std::mutex lifeMutex_;  // Orders Start and Stop, and guards what follows. No JavaScript runs under it.
    bool isStopped_ = false;
    std::unique_ptr<NIClientProgressWorker> progressWorker_;
};

}  // namespace NIClient
