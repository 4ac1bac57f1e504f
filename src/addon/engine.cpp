#include "addon/engine.h"

#include <stdexcept>
#include <utility>

#include "addon/core/event_json.h"
#include "audio/audio_library.h"
#include "audio/debug_print.h"
#include "client/settings/client_config.h"
#include "controller/client_controller.h"
#include "foundation/log.h"

namespace NIClient {
namespace {

constexpr std::size_t kProgressCallback = 0;
constexpr std::size_t kCompletionCallback = 1;

/// Stops the engine when the thread that it lives on ends. Node runs none of a module's clean-up hooks in
/// process.exit(), but exit() destroys the thread's objects before any static one, so nothing that the engine's
/// threads use has gone yet.
struct StopWithThread {
    ~StopWithThread() { Engine::Instance()->Stop(); }
};

void LogProgressFailure(const std::string& message) {
    FC_LOG(2, "General", "OnProgress Failure Reason " << message);
}

/// Without the message, which may quote the request and its password.
void LogRkCallbackFailure(const std::string&) {
    FC_LOG(2, "General", "The RK authentication callback threw an exception");
}

}  // namespace

Engine::Engine() : rkConnectMgr_{std::make_shared<RkConnectMgr::CRkConnectMgr>(*this)} {}

void Engine::CreateClient() {
    const std::lock_guard lock{lifeMutex_};
    if (IsStarted()) return;

    IClientController* const client = IClientController::Create(".", rkConnectMgr_);
    iClient_ = client;
    thread_local const StopWithThread stopWithThread;

    client->registerCallBack([this](const IClientEvent& event) { nodeICC_Callback(events_, event); });
    audiolib_init_audio({
        .isOutgoingAudioMuted = [client] { return client->isOutgoingAudioMuted(); },
        .onSilenceSuppression = [client](bool on) { client->mdxDspSilenceDetection(on); },
        .onDeviceError = [this] { events_.ReportAudioError(); },
    });
}

void Engine::Start(Napi::Value onProgress, Napi::Value onCompleted) {
    CreateClient();

    // One channel for both, so that the completion comes after the last event.
    const std::shared_ptr<HostChannel> channel{new HostChannel{onProgress.Env(), "generic", {onProgress, onCompleted}}};
    const auto progress = [channel](TICEvents event) {
        channel->Post({kProgressCallback, {event.type, std::move(event.text)}, &LogProgressFailure});
    };
    const auto completion = [channel] {
        naLog("APW:: Completed\n");
        channel->Post({kCompletionCallback, {nullptr, "Completed"}});
    };

    const std::lock_guard lock{lifeMutex_};
    progressWorker_.reset();
    progressWorker_ = std::make_unique<NIClientProgressWorker>(events_, progress, completion);
}

void Engine::Stop() {
    ReleaseRkCallback();

    const std::lock_guard lock{lifeMutex_};
    if (IsStarted() && !std::exchange(isStopped_, true)) {
        rkConnectMgr_->Close();  // The controller waits for the log-on thread.
        Controller().stop();     // This closes the streams, which need the audio library.
        audiolib_close_audio();
    }
    progressWorker_.reset();
}

IClientController& Engine::Controller() const {
    if (!IsStarted()) throw std::logic_error{"The engine is not started: call start first"};
    return *iClient_;
}

void Engine::RegisterRkCallback(Napi::Value onRequest) {
    ReleaseRkCallback();
    std::unique_ptr<HostChannel> channel{new HostChannel{onRequest.Env(), "Resource Name", {onRequest}}};
    const std::lock_guard lock{rkChannelMutex_};
    rkChannel_ = std::move(channel);
}

void Engine::ReleaseRkCallback() {
    const std::lock_guard lock{rkChannelMutex_};
    rkChannel_.reset();
}

void Engine::ExecuteRKAuthenticationRequest(std::string request) noexcept {
    const std::lock_guard lock{rkChannelMutex_};
    const napi_status status =
        rkChannel_ ? rkChannel_->Post({.arguments = {std::move(request)}, .onThrow = &LogRkCallbackFailure})
                   : napi_invalid_arg;
    if (status != napi_ok) FC_LOG(2, "General", "ExecuteRKAuthenticationRequest error: " << status);
}

void Engine::ApplyAnswer(const RkConnectMgr::Settings& settings) {
    IClientController& client = Controller();
    if (settings.userName) client.setUserName(*settings.userName);
    if (settings.userId) client.setUserId(*settings.userId);
    if (settings.codec && *settings.codec != IClientConfig::Instance()->GetCodecIndex()) {
        client.setCodec(EConnectionType::Server, *settings.codec);
    }
    if (settings.encryption.mode) client.setEncryptionMode(*settings.encryption.mode);
    if (settings.encryption.keys) client.setEncryptionKeys(*settings.encryption.keys);
    // Only a name that an answer gave may replace a name that waits to be handed on.
    if (settings.givenUserName) events_.SetZtidUsername(*settings.givenUserName);
}

}  // namespace NIClient
