#include "datalink/hdlc/hdlc_channel.h"

#include "datalink/hdlc/hdlc_framer.h"
#include "datalink/hdlc/hdlc_processor.h"
#include "foundation/log.h"

namespace {

constexpr const char* kModule = "Collections";

/// How late the peer's keep-alive may be.
constexpr std::chrono::seconds kKeepAliveGrace{1};

}  // namespace

CHdlcChannel::~CHdlcChannel() {
    CHdlcChannel::Destroy();
}

bool CHdlcChannel::Create() {
    if (framer_ || !CDataChannel::Create()) return false;
    framer_ = std::make_shared<CHdlcFramer>(*Packetizer(), *this);
    processor_ = std::make_shared<CHdlcProcessor>(*this, framer_);
    if (framer_->Register(false) && processor_->Register(false)) return true;
    CHdlcChannel::Destroy();
    return false;
}

void CHdlcChannel::PrepareDestruction() {
    if (!IsLive()) return;
    retired_ = true;
    FC_LOG(8, kModule, "CHdlcChannel::Destroy(): Closing");
    CHdlcChannel::Close();
    FC_LOG(8, kModule, "CHdlcChannel::Destroy(): Deleting Processor");
    processor_->Destroy();
    FC_LOG(8, kModule, "CHdlcChannel::Destroy(): Deleting Framer");
    framer_->Destroy();
}

void CHdlcChannel::Destroy() {
    CHdlcChannel::PrepareDestruction();
    processor_.reset();
    framer_.reset();
    CDataChannel::Destroy();
    FC_LOG(8, kModule, "CHdlcChannel::Destroy(): Destroyed");
}

bool CHdlcChannel::Open(const std::string& user, const std::string& remote) {
    FC_LOG(8, kModule, "CHdlcChannel::Open(): Opening connection");
    if (!IsLive() || !CDataChannel::Open(user, remote)) return false;
    FC_LOG(8, kModule, "CHdlcChannel::Open(): starting processor");
    processor_->Start();
    FC_LOG(8, kModule, "CHdlcChannel::Open(): starting framer");
    framer_->Start();
    FC_LOG(8, kModule, "CHdlcChannel::Open(): Open completed");
    return true;
}

void CHdlcChannel::Close() {
    FC_LOG(8, kModule, "CHdlcChannel::Close(): Stopping Framer");
    if (framer_ && framer_->IsStarted()) framer_->Stop();
    CDataChannel::Close();
}

void CHdlcChannel::SetNetworkTimeout(std::chrono::seconds timeout) {
    FC_LOG(8, kModule, "CHdlcChannel::SetNetworkTimeout( " << timeout.count() << " )");
    if (IsLive()) processor_->SetInactiveTimeout(timeout);
}

void CHdlcChannel::SetKeepAliveTime(std::chrono::seconds interval) {
    FC_LOG(8, kModule, "CHdlcChannel::SetKeepAliveTime( " << interval.count() << " )");
    if (!IsLive()) return;
    framer_->SetIdleTimeout(interval);
    processor_->SetKeepAliveTimeout(interval + kKeepAliveGrace);
}

int CHdlcChannel::Send(std::span<const std::uint8_t> payload) {
    return framer_ ? framer_->Send(payload) : -1;
}

void CHdlcChannel::OnReceivedData(std::span<const std::uint8_t> data) {
    if (IsLive()) processor_->OnReceivedData(data);
}

void CHdlcChannel::SetChannel(int number) {
    if (processor_) processor_->SetChannel(number);
}
