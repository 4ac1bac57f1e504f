#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "datalink/ivp_data_connection.h"
#include "protocols/panel/panel_message_handler.h"

/// The data connection to a digital matrix, towards which the client behaves as a key panel.
/// Requests may be made on any thread; messages arrive on the IVP thread.
class CNorvastaDataConnection : public IvpDataConnection {
public:
    CNorvastaDataConnection(CDataEndPoint& endpoint, DataToken token, std::shared_ptr<IVPConnection> call);
    ~CNorvastaDataConnection() override;

    void OnReceive(std::span<const std::uint8_t> message) override;
    int Send(std::span<const std::uint8_t> message) override;

    void SetPanelReset(int kind) override;
    void SendDumbPanelMessage(const Datacom::port_msg_t& message) override;
    void SetStartDial() override;
    void SetStopDial() override;
    void SetDial(int digit) override;

    /// `number` holds a key in its low byte and that key's region in its high byte.
    void RequestVolume(int number) override;

    /// Sets the level of a conference, or with conference -1 steps the main volume.
    void SetVolumeChanged(int conference, int volume) override;

    /// `params` is only logged.
    void SetFieldUpdate(int key, int region, int value, const std::string& params) override;
    void SetProcessingAudio(bool enabled) override;
    void SetDspSilenceDetection(bool enabled) override;

private:
    int SendBare(const Datacom::port_msg_t& message);
    void ClickKey(int key, int region);
    void StepMainVolume(std::int64_t delta);

    DPIDataReceivedHandler handler_;
};
