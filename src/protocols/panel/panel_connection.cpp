/*
 * Connects a Norvasta panel's data connection to the matrix: received messages go to handler_, and
 * dialling, key, volume and audio commands go out as port messages. Everything sent passes through
 * Send, which logs a dump before handing over to IvpDataConnection. Dial, click and volume
 * commands travel in the bare form through SendBare, while SetFieldUpdate uses the wrapped form of
 * SendDumbPanelMessage. The class keeps no dial or volume state, so each command is built from its
 * arguments and the constants below.
 */
#include "protocols/panel/panel_connection.h"

#include <cstdlib>
#include <utility>

#include "datalink/data_endpoint.h"
#include "datalink/port_messages/from_panel.h"
#include "datalink/port_messages/ip_panel_app.h"
#include "foundation/hex_dump.h"
#include "foundation/log.h"

namespace {

constexpr const char* kModule = "Collections";

constexpr int kReleased = 0;
constexpr int kPressed = 1;

constexpr int kDialRegion = 2;
constexpr int kStartDialKey = 1;
constexpr int kStopDialRegion = 1;

// The conference number by which a caller of SetVolumeChanged means the main volume.
constexpr int kMainConference = -1;

/// What a change of the main volume is measured from. The matrix never reports the real one.
constexpr int kMainVolume = 0;
// The main volume is changed by repeated relative messages of this size, and kStepsPerHundred says
// how many go out for a change of 100, before the extra one that StepMainVolume adds.
constexpr int kVolumeStep = 3;
constexpr int kStepsPerHundred = 6;

}  // namespace

CNorvastaDataConnection::CNorvastaDataConnection(CDataEndPoint& endpoint, DataToken token,
                                                 std::shared_ptr<IVPConnection> call)
    : IvpDataConnection(endpoint, token, std::move(call)), handler_(endpoint, *this) {
    FC_LOG(16, kModule, "[DCOM][NV] Instantiating new Norvasta data connection...");
    FC_LOG(16, kModule, "CNorvastaDataConnection:: Created");
}

CNorvastaDataConnection::~CNorvastaDataConnection() {
    FC_LOG(4, kModule, "[DCOM][NV]Destruction complete");
}

void CNorvastaDataConnection::OnReceive(std::span<const std::uint8_t> message) {
    FC_LOG(32, kModule, "[DCOM][NV]OnReceive");
    handler_.ProcessIPPanelAppMsg(message);
}

int CNorvastaDataConnection::Send(std::span<const std::uint8_t> message) {
    FC_LOG(32, kModule, "[DCOM][NV] Send Dump " << HexDump(message));
    return IvpDataConnection::Send(message);
}

void CNorvastaDataConnection::SetPanelReset(int /*kind*/) {
    handler_.SetPanelReset();
}

void CNorvastaDataConnection::SendDumbPanelMessage(const Datacom::port_msg_t& message) {
    Send(Datacom::WrapPortMessage(message));
}

void CNorvastaDataConnection::SetStartDial() {
    FC_LOG(4, kModule, "[DCOM][NV]Panel->Matrice: Start Dial");
    SendBare(Datacom::FieldUpdate(kStartDialKey, kDialRegion, kPressed));
}

// Not the counterpart of SetStartDial's press: this is a release of key 0 in another region.
void CNorvastaDataConnection::SetStopDial() {
    FC_LOG(4, kModule, "[DCOM][NV]SetStopDial()");
    SendBare(Datacom::FieldUpdate(0, kStopDialRegion, kReleased));
}

// Sends a press without a release. The digit isn't checked, and 1 produces the same message as
// SetStartDial.
void CNorvastaDataConnection::SetDial(int digit) {
    FC_LOG(4, kModule, "[DCOM][NV]Dial:" << digit << ", sent");
    SendBare(Datacom::FieldUpdate(digit, kDialRegion, kPressed));
}

// Clicks key 0 in region 0 first, then the requested key.
void CNorvastaDataConnection::RequestVolume(int number) {
    FC_LOG(4, kModule, "[DCOM][NV]RequestVolume:" << number << ", sent");
    ClickKey(0, 0);
    // The region is the top byte of the number, while the key is passed on whole: 0x02000005 is
    // clicked in region 2, and numbers below 0x1000000 in region 0.
    ClickKey(number, number >> 24);
}

// A conference from 0 up gets the volume as an absolute value, and its number isn't part of the
// message. The main conference gets relative steps instead, and other negative numbers send
// nothing.
void CNorvastaDataConnection::SetVolumeChanged(int conference, int volume) {
    FC_LOG(4, kModule,
           "[DCOM][NV]SetVolumeChanged on conf" << conference << "vol:" << volume << ",MainVolume:" << kMainVolume);
    if (conference >= 0) SendBare(Datacom::Volume(volume));
    // Widened to 64 bits before subtracting, so neither this nor the multiplication in
    // StepMainVolume can overflow.
    if (conference == kMainConference) StepMainVolume(std::int64_t{volume} - kMainVolume);
}

// `params` is only logged; the message carries key, region and value.
void CNorvastaDataConnection::SetFieldUpdate(int key, int region, int value, const std::string& params) {
    FC_LOG(4, kModule,
           "SetFieldUpdate( key:" << key << ", region:" << region << ", value:" << value << ", params:'" << params
                                  << "' )");
    SendDumbPanelMessage(Datacom::FieldUpdate(key, region, value));
}

void CNorvastaDataConnection::SetProcessingAudio(bool enabled) {
    FC_LOG(8, kModule, "[DCOM][NV]SetProcessingAudio( isEnabled: " << enabled << " )");
    Send(Datacom::ProcessingAudioMessage(enabled));
}

void CNorvastaDataConnection::SetDspSilenceDetection(bool enabled) {
    FC_LOG(8, kModule, "[DCOM][NV]SetDspSilenceDetection( isEnabled: " << enabled << " )");
    Send(Datacom::DspSilenceDetectionMessage(enabled));
}

int CNorvastaDataConnection::SendBare(const Datacom::port_msg_t& message) {
    return Send(Datacom::BarePortMessage(message));
}

// The press must go out before the release for the pair to read as one click.
void CNorvastaDataConnection::ClickKey(int key, int region) {
    SendBare(Datacom::FieldUpdate(key, region, kPressed));
    SendBare(Datacom::FieldUpdate(key, region, kReleased));
}

// The sign of `delta` sets the direction and its size the number of messages. Zero sends nothing.
void CNorvastaDataConnection::StepMainVolume(std::int64_t delta) {
    if (delta == 0) return;
    const auto step = Datacom::Volume(delta > 0 ? kVolumeStep : -kVolumeStep);
    // The division drops the remainder, and the added 1 makes even a small change send a step: 10
    // gives 0 + 1 = 1 message, 50 gives 3 + 1 = 4, and -50 gives four downward ones.
    for (auto count = std::abs(delta * kStepsPerHundred / 100) + 1; count > 0; --count) {
        // A result of 0 or less counts as a failed send and ends the run, so the remaining steps
        // aren't tried.
        if (SendBare(step) <= 0) return;
    }
}
