// IClientController: its life, and the settings.

#include "controller/client_controller.h"

#include <utility>

#include "client/client_manager.h"
#include "client/settings/client_config.h"
#include "controller/client_runtime.h"
#include "controller/controller_log.h"
#include "foundation/settings/config.h"

namespace {

/// Never destroyed: a host may call in until the very end. stop() ends all that it owns.
std::atomic<IClientController*> theController = nullptr;

}  // namespace

// Only the first call builds anything. Later ones ignore both arguments and return the same
// controller, even after stop(), without starting it again. The lock keeps two early calls from
// building two.
IClientController* IClientController::Create(const std::string& configPath,
                                             std::shared_ptr<IClientLoginDelegate> delegate) {
    static std::mutex creation;
    const std::lock_guard lock{creation};
    CONTROLLER_LOG(8, "IClientController::Create()");
    if (theController) {
        CONTROLLER_LOG(
            4, "********** ICLIENT Version: " << IClientManager::Instance()->GetVersionName() << " STARTED ********");
        return theController;
    }

    // Built first: if it throws, no controller exists and a later call can try again.
    auto runtime = std::make_unique<ClientRuntime>(configPath);
    auto* controller = new IClientController{*IClientManager::Instance(), std::move(delegate)};
    theController = controller;
    controller->runtime_ = std::move(runtime);
    // Comes last, so that theController and runtime_ are set before RunActions() can run.
    controller->runtime_->Start([controller] { controller->RunActions(); });
    return controller;
}

// Null until Create() has stored the controller. Takes no lock.
IClientController* IClientController::Instance() {
    return theController;
}

void IClientController::WriteLog(const char* file, int line, unsigned level, const char* module,
                                 std::string_view text) {
    // The level is tested first, so a message that is switched off costs no stream.
    if (IsLogLevelOn(level)) FCLogger_Log(file, line, level, module, std::ostringstream{std::string{text}});
}

IClientController::IClientController(IClientManager& core, std::shared_ptr<IClientLoginDelegate> delegate)
    : core_(core), loginDelegate_(std::move(delegate)), media_(core, panel_), gate_([this](bool mute) {
          // Looked up at each call: while neither connection is online the core is not told,
          // though the gate still records the state.
          if (connections_.matrix.online || connections_.server.online) core_.MuteOutgoingAudio(mute);
      }) {
    // Done in the body, when all members exist, as events may arrive from here on.
    core_.RegisterEventHandler(this);
    CONTROLLER_LOG(1, "IClientController Initialized");
}

IClientController::~IClientController() {
    stop();
}

bool IClientController::stop() {
    {
        const std::lock_guard lock{mutex_};
        // Set under the lock, so one caller does the work. A second returns true at once, perhaps
        // while the first is still waiting below.
        if (stopped_.exchange(true)) return true;
        queuedLogons_.clear();
    }
    // Without the lock, for which the threads that are awaited here may be waiting.
    core_.UnRegisterEventHandler(this);
    // The handler goes first, so that events do not reach a controller that is losing its runtime.
    runtime_.reset();
    return true;
}

bool IClientController::pause() {
    Locked([this] { core_.Pause(); });
    return true;
}

bool IClientController::resume() {
    Locked([this] { core_.Resume(); });
    return true;
}

bool IClientController::pauseMediaSpecificDirection(IClientCommandIF::Direction direction) {
    const auto pauseOn = [&](int id) { return id != kNone && core_.PauseMedia(id, direction); };
    // The || stops at the first success: the server is tried only when there is no matrix
    // connection or pausing it fails. With no matrix and a server id of 3, only 3 is paused; with
    // neither, the answer is false.
    return Locked([&] { return pauseOn(connections_.matrix.id) || pauseOn(connections_.server.id); });
}

bool IClientController::resumeMediaSpecificDirection(IClientCommandIF::Direction direction) {
    const auto resumeOn = [&](int id) { return id != kNone && core_.ResumeMedia(id, direction); };
    // Chooses afresh by the same rule; which connection was paused is not remembered.
    return Locked([&] { return resumeOn(connections_.matrix.id) || resumeOn(connections_.server.id); });
}

void IClientController::setConfig(EConnectionType which, int codecIndex, int netSampleRate, int captureSampleRate,
                                  int playbackSampleRate, int networkQuality) {
    Locked([&] {
        media_.setConfig(which, codecIndex, netSampleRate, captureSampleRate, playbackSampleRate, networkQuality);
    });
}

void IClientController::setCodec(EConnectionType which, int codecIndex) {
    Locked([&] { media_.setCodec(which, codecIndex); });
}

void IClientController::setAudioRate(int captureRate, int playbackRate) {
    Locked([&] { media_.setAudioRate(captureRate, playbackRate); });
}

int IClientController::getAudioCaptureSamplingRate() const {
    return Locked([this] { return media_.getAudioCaptureSamplingRate(); });
}

int IClientController::getAudioPlaybackSamplingRate() const {
    return Locked([this] { return media_.getAudioPlaybackSamplingRate(); });
}

int IClientController::getAudioSampleDuration(EConnectionType which) const {
    return Locked([&] { return media_.getAudioSampleDuration(which); });
}

void IClientController::setInfo(std::string_view osVersion, std::string_view appVersion, std::string_view appInfo) {
    Locked([&] { IClientConfig::Instance()->GetMeridaxConfig().SetPanelInfo(osVersion, appVersion, appInfo); });
}

void IClientController::setConfigPath(const std::string& path) {
    Locked([&] {
        auto& config = *IClientConfig::Instance();
        // First, as the new store may be on the same file.
        config.GetConfig()->Flush();
        config.SetConfig(std::make_shared<FCConfig>(path, FCConfig::SECTION_GENERAL));
    });
}

// After stop() the value is dropped silently. A call that has passed the test goes on even if
// stop() begins meanwhile.
void IClientController::setConfigValue(std::string_view section, std::string_view name, std::string_view value) {
    // Not under the lock: a password waits for the keyring.
    if (!stopped_) IClientConfig::Instance()->SetValue(section, name, value);
}

// Goes to the matrix connection alone, with no fall-back to the server. After stop() the answer is
// false and the core is not reached.
bool IClientController::mdxProcessingAudio(bool enable) {
    CONTROLLER_LOG(8, "mdxProcessingAudio() isEnabled: " << enable);
    return !stopped_ && core_.MdxProcessingAudio(connections_.matrix.id, enable);
}

bool IClientController::mdxDspSilenceDetection(bool enable) {
    CONTROLLER_LOG(8, "mdxDspSilenceDetection() isEnabled: " << enable);
    // The && skips the core once stopped; otherwise the answer is the core's own.
    return !stopped_ && core_.MdxDspSilenceDetection(connections_.matrix.id, enable);
}
