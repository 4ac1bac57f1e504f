#include "datalink/ivp_data_channel.h"

#include <utility>

#include "calls/ivp_connection.h"

namespace {

/// Writes each link frame as one data frame of the call, which the call does not retransmit.
class CIvpPacketizer : public CPacketizer {
public:
    explicit CIvpPacketizer(std::shared_ptr<IVPConnection> call) : call_(std::move(call)) {}

    int Send(std::span<const std::uint8_t> bytes) override {
        return call_->WriteData(bytes) ? static_cast<int>(bytes.size()) : -1;
    }

private:
    const std::shared_ptr<IVPConnection> call_;
};

}  // namespace

IvpDataChannel::IvpDataChannel(std::weak_ptr<LinkListener> connection, std::shared_ptr<IVPConnection> call)
    : CHdlcChannel(std::move(connection)), call_(std::move(call)) {}

IvpDataChannel::~IvpDataChannel() {
    LeaveCall();
}

bool IvpDataChannel::Create() {
    if (!CHdlcChannel::Create()) return false;
    call_->SetDataProcessor(this);
    return true;
}

void IvpDataChannel::PrepareDestruction() {
    LeaveCall();
    CHdlcChannel::PrepareDestruction();
}

void IvpDataChannel::Destroy() {
    LeaveCall();
    CHdlcChannel::Destroy();
}

std::unique_ptr<CPacketizer> IvpDataChannel::CreatePacketizer() {
    return std::make_unique<CIvpPacketizer>(call_);
}

void IvpDataChannel::OnReceivedData(const ivp_frame_& frame) {
    CHdlcChannel::OnReceivedData(frame.Payload());
}

// By the time that this channel is destroyed, the call may have been given another.
void IvpDataChannel::LeaveCall() {
    if (call_->GetDataProcessor() == this) call_->SetDataProcessor(nullptr);
}
