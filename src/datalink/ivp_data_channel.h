#pragma once

#include <memory>

#include "datalink/hdlc/hdlc_channel.h"
#include "ivp/data_processor_action.h"

class IVPConnection;

/// The HDLC channel whose frames travel as the data frames of an IVP call. Threads: as CDataChannel.
class IvpDataChannel : public CHdlcChannel, private IVPDataProcessorAction {
public:
    IvpDataChannel(std::weak_ptr<LinkListener> connection, std::shared_ptr<IVPConnection> call);
    ~IvpDataChannel() override;

    /// The call's data frames reach the link from `Create` to either of the other two.
    bool Create() override;
    void PrepareDestruction() override;
    void Destroy() override;

private:
    std::unique_ptr<CPacketizer> CreatePacketizer() override;
    void OnReceivedData(const ivp_frame_& frame) override;
    void LeaveCall();

    const std::shared_ptr<IVPConnection> call_;
};
