/*
 * Brings the client's singletons up in dependency order, runs them on two threads and takes them
 * down again. The constructor opens the log and the settings first, then connects the IVP client,
 * its manager and the client core. Start() puts the core's task loop on one thread and the
 * periodic actions on another. The destructor ends the periodic actions first, then the core, and
 * lets the scheduler run on for the hang-ups before it stops the IVP client and the event bus.
 */
#include "controller/client_runtime.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <utility>

#include "audio/inventory/device_info_manager.h"
#include "bridge/ivp_client.h"
#include "bridge/ivp_manager.h"
#include "client/client_manager.h"
#include "client/settings/client_config.h"
#include "controller/controller_log.h"
#include "foundation/events/event_manager.h"
#include "foundation/logging/log_file.h"
#include "foundation/logging/logger.h"
#include "foundation/scheduling/scheduler.h"
#include "foundation/settings/config.h"
#include "logon/login_client.h"

using namespace std::chrono_literals;

namespace {

constexpr int kLogFileSize = 4 << 20;
constexpr int kLogFileCount = 4;

void OpenLogAndSettings(const std::string& directory) {
    auto& logger = *FCLogger::Instance();
    // The default level holds just until the settings have been read; their own level replaces it
    // below.
    logger.SetLevel(FCConfig::DEFAULT_TRACE_LEVEL_BITS);
    FCThrowableLogger::Instance()->Init((directory + "/iclient.log").c_str(), kLogFileSize, kLogFileCount, false,
                                        false);
    CONTROLLER_LOG(1, "CTOR IClientController ");

    CONTROLLER_LOG(1, "IClientController Setting up FCConfig");
    const auto store = std::make_shared<FCConfig>(directory + "/iclient.ini", FCConfig::SECTION_SETTINGS);
    IClientConfig::Instance()->SetConfig(store);
    logger.SetLevel(store->GetTraceLevel());
    store->SetString(FCConfig::SECTION_SETTINGS, "filename", "/dev/null");
    IClientConfig::Instance()->SetMediaServer("0.0.0.0:443");
}

// Calls `work` for the first time after half a second, then half a second after each call has
// ended. A stop request ends the wait at once, but a call in progress is finished first.
void RunEveryHalfSecond(const std::stop_token& stop, const std::function<void()>& work) {
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock{mutex};
    while (!stopped.wait_for(lock, stop, 500ms, [&stop] { return stop.stop_requested(); })) work();
}

}  // namespace

ClientRuntime::ClientRuntime(const std::string& configPath) {
    // The singletons go in the reverse order of their creation: each after those that use it.
    OpenLogAndSettings(configPath);
    // Called to create the event manager here, ahead of the singletons below.
    fcEventManager::Instance();
    auto& devices = *PortAudioInfoManager::Instance();
    auto& ivp = *IClientIvpClient::Instance();
    auto& core = *IClientManager::Instance();

    ivpManager_ = std::make_unique<IClientIvpManager>();
    ivp.SetIvpManager(ivpManager_.get());
    core.Init({ivp, devices, CreateLoginClient});
    CONTROLLER_LOG(1, "IClientController Initializing ICLientManager");
}

void ClientRuntime::Start(std::function<void()> runActions) {
    CONTROLLER_LOG(8, "IClientController::Create() Starting Main Thread");
    mainThread_ = std::thread{[] {
        auto& core = *IClientManager::Instance();
        core.Start();
        core.Stop();
        core.Wait();
    }};
    // std::jthread passes its own stop token as the first argument, and `runActions` becomes the
    // second.
    actionRunner_ = std::jthread{RunEveryHalfSecond, std::move(runActions)};
}

ClientRuntime::~ClientRuntime() {
    // Taken before the joins, so their time counts too: if they need 300 ms, 700 ms are left for
    // the hang-ups.
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    // Assigning an empty jthread requests the stop and joins, so `runActions` is not called after
    // this line. The caller must not hold a lock that `runActions` needs.
    actionRunner_ = {};
    IClientManager::Instance()->StopWorkers();
    if (mainThread_.joinable()) {
        mainThread_.join();
        AwaitHangUps(deadline);
    }

    auto& ivp = *IClientIvpClient::Instance();
    ivp.StopWorkers();
    ivp.Stop();
    auto& bus = *fcEventManager::Instance();
    for (const auto eventClass : {CLASS_UI, CLASS_IP, CLASS_IVR}) bus.StopAllEventsProcessing(eventClass);
    bus.StopWorkers();

    // The IVP client holds a plain pointer, so it is cleared before the manager is destroyed.
    ivp.SetIvpManager(nullptr);
    ivpManager_.reset();
    FCScheduler::Instance()->DropActions();
    IClientConfig::Instance()->GetConfig()->Shutdown();
}

void ClientRuntime::AwaitHangUps(std::chrono::steady_clock::time_point deadline) const {
    // A call is gone when its HANGUP is queued, and the next cycle sends that before it runs our action.
    for (bool lastCycle = false; !lastCycle;) {
        // With no call left, one more cycle is still awaited.
        lastCycle = ivpManager_->GetNumberOfActiveConnections() == 0;
        // Shared with the action, which may still be queued when the deadline ends this method.
        const auto cycleRan = std::make_shared<std::promise<void>>();
        const auto awaited = cycleRan->get_future();
        RunOnceOnScheduler("AwaitHangUps", [cycleRan] { cycleRan->set_value(); });
        if (awaited.wait_until(deadline) != std::future_status::ready) return;
        // A future that is ready counts as ready even after the deadline, so without this check a
        // call that never ends could keep the loop going.
        if (std::chrono::steady_clock::now() >= deadline) return;
    }
}
