#include "bridge/ivp_client.h"

#include "audio/audio_manager.h"
#include "audio/inventory/device_info_manager.h"
#include "bridge/bridge_log.h"
#include "bridge/calls/call_control.h"
#include "bridge/client_actions.h"
#include "bridge/ivp_manager.h"
#include "client/settings/client_config.h"
#include "foundation/scheduling/scheduler.h"

IClientIvpClient::IClientIvpClient() : statisticsAction_(std::make_shared<IClientIvpStatisticsAction>(*this)) {}

IClientIvpClient::~IClientIvpClient() {
    StopWorkers();
}

void IClientIvpClient::Init(IClientCommandIF& commands) {
    FC_CHECK(GetIvpManager() != nullptr);
    commands_ = &commands;
    audioManager_ = IClientAudioManager::Create();
    IVP_CLIENT_LOG(32, "IClientIvpClient::Init() PortAudioManager CREATED");
    // The first poll advances the transaction number, which would outdate any route asked for before it.
    PortAudioInfoManager::Instance()->PollDeviceConfigurationChange();

    GetIvpManager()->RegisterCmdManager(commands);
    IVP_CLIENT_LOG(32, "IClientIvpClient::Init() IClientIvpManager CREATED");
    if (GetIvpManager()->Initialise(audioManager_.get())) {
        IVP_CLIENT_LOG(4, "IClientIvpClient::Init() SUCCESSFULLY initialized IClientIvpManager");
    } else {
        IVP_CLIENT_LOG(2, "IClientIvpClient::Init() FAILED to  initialize IClientIvpManager");
    }
}

void IClientIvpClient::Start() {
    const std::lock_guard lock{threadMutex_};
    if (stopped_ || ivpThread_.joinable()) return;
    IVP_CLIENT_LOG(32, "IClientIvpClient::Start() - Starting IVP thread");
    ivpThread_ = std::thread{[this] { IvpProcessing(); }};
    StartPeriodicActions();
}

void IClientIvpClient::StartPeriodicActions() {
    std::make_shared<IClientAudioDeviceRefreshAction>(*this)->Register(true);
    statisticsAction_->PreRun();
    statisticsAction_->Register(true);
}

void IClientIvpClient::IvpProcessing() {
    IVP_CLIENT_LOG(32, "IvpProcessing() entered\n");
    GetIvpManager()->Start();
    IVP_CLIENT_LOG(16, "IvpProcessing() scheduler terminated\n");
}

void IClientIvpClient::Stop() {
    IVP_CLIENT_LOG(32, "IClientIvpClient::Stop()");
    if (audioManager_) audioManager_->ClearAllRoutes();
}

void IClientIvpClient::StopWorkers() {
    const std::lock_guard lock{threadMutex_};
    stopped_ = true;
    if (!ivpThread_.joinable()) return;
    FCScheduler::Instance()->Terminate();
    ivpThread_.join();
}

void IClientIvpClient::Pause() {
    if (auto* manager = GetIvpManager()) manager->StopSocketCommunication();
}

void IClientIvpClient::Resume() {
    auto* manager = GetIvpManager();
    if (!manager) return;
    manager->SetListenPort(static_cast<std::uint16_t>(IClientConfig::Instance()->GetIvpBaseListenPort()));
    manager->StartSocketCommunication();
}

void IClientIvpClient::InitializeIvpSocket() {
    if (auto* manager = GetIvpManager()) manager->InitializeIvpSocket();
}

void IClientIvpClient::MuteOutgoingAudio(bool mute) {
    IClientAudioManager::mMuteOutgoingAudio = mute;
}

std::uint16_t IClientIvpClient::GetSrcCallNumberReservation() {
    auto* manager = GetIvpManager();
    return manager ? manager->ReserveAvailableCallNumber() : 0;
}

void IClientIvpClient::ProcessCallAction(std::shared_ptr<IClientTask> task) {
    IVP_CLIENT_LOG(32, "IClientIvpClient::ProcessCallAction()");
    std::make_shared<IClientIvpCallAction>(*this, std::move(task), IClientIvpCallAction::Command::TaskBased)
        ->Register(true);
}

void IClientIvpClient::ProcessConfConfLinkAction(std::shared_ptr<IClientTask> task) {
    std::make_shared<IClientIvpConfConfLinkAction>(*this, std::move(task))->Register(true);
}

void IClientIvpClient::HangupAllCalls() {
    IVP_CLIENT_LOG(32, "IClientIvpClient::HangupAllCalls()");
    std::make_shared<IClientIvpCallAction>(*this, nullptr, IClientIvpCallAction::Command::HangUpAll)->Register(true);
}

std::shared_ptr<CallControl> IClientIvpClient::FindConnection(std::uint64_t ivpToken) {
    auto* manager = GetIvpManager();
    auto call = manager ? manager->FindConnection(ivpToken) : nullptr;
    return call ? MakeCallControl(std::move(call)) : nullptr;
}

IClientConnectionStatistics IClientIvpClient::GetStatistics(std::uint16_t dataConnectionToken) {
    auto* manager = GetIvpManager();
    return manager ? manager->GetStatistics(dataConnectionToken) : IClientConnectionStatistics{};
}

void IClientIvpClient::PauseIvpStats() {
    statisticsAction_->SetDisabled(true);
}

void IClientIvpClient::ResumeIvpStats() {
    statisticsAction_->SetDisabled(false);
}
