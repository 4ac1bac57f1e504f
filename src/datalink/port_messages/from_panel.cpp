#include "datalink/port_messages/from_panel.h"

#include "foundation/bytes.h"
#include "foundation/strings.h"

namespace Datacom {
namespace {

constexpr std::size_t kAppInfoField = 64;
constexpr std::size_t kTelephonyTextField = 80;

/// Makes a message whose body `write` puts into a ByteWriter.
template <class Write>
port_msg_t Message(PanelCode code, Write write) {
    port_msg_t message{static_cast<std::uint8_t>(code), {}};
    auto out = ByteWriter::Appending(message.body);
    write(out);
    return message;
}

/// Two numbers of one byte and one of two, each 0 when the text lacks it.
void WriteVersion(ByteWriter& out, std::string_view version) {
    auto numbers = TokeniseStrKeepEmpty(version, ".");
    numbers.resize(3);
    out.U8(AsInteger(numbers[0])).U8(AsInteger(numbers[1])).U16Be(AsInteger(numbers[2]));
}

/// What fits a telephony text field, with room for its terminator.
std::string_view TelephonyText(std::string_view text) {
    return text.substr(0, kTelephonyTextField - 1).substr(0, text.find('\0'));
}

port_msg_t TelephonyNotice(PanelCode code, std::string_view text) {
    return Message(code, [&](ByteWriter& out) { out.Text(TelephonyText(text), kTelephonyTextField); });
}

port_msg_t TelephonyReply(PanelCode code, bool success, int reason) {
    return Message(code, [&](ByteWriter& out) { out.U8(success).U32Le(reason); });
}

}  // namespace

pan_type_reply_t pan_type_reply_t::For(std::uint16_t type) {
    constexpr std::uint16_t kTypeWithoutVariant = 5;
    constexpr std::uint8_t kVariant = 0x10;
    return {type, type == kTypeWithoutVariant ? std::uint8_t{0} : kVariant, 0x100, 1};
}

port_msg_t PanelTypeReply(const pan_type_reply_t& reply) {
    return Message(PanelCode::PanelTypeReply, [&](ByteWriter& out) {
        out.U16Be(reply.panelType).U8(reply.variant).U32Le(reply.options).U8(reply.revision);
    });
}

port_msg_t PanelInformationMessage(std::uint16_t panelType, const PanelInformation& information) {
    return Message(PanelCode::PanelInformation, [&](ByteWriter& out) {
        out.U16Be(panelType).Zeros(7);
        WriteVersion(out, information.osVersion);
        WriteVersion(out, information.appVersion);
        out.Text(information.appInfo, kAppInfoField).Zeros(6);
    });
}

port_msg_t PanelReset() {
    return Message(PanelCode::PanelReset, [](ByteWriter& out) { out.Zeros(9); });
}

port_msg_t FieldUpdate(int key, int region, int value) {
    return Message(PanelCode::FieldUpdate, [&](ByteWriter& out) { out.U8(key).U8(value).Zeros(5).U8(region); });
}

port_msg_t Volume(int volume) {
    return Message(PanelCode::Volume, [&](ByteWriter& out) { out.U8(0).U8(1).U8(volume).Zeros(5); });
}

port_msg_t SipDialOutReply(bool success, int reason) {
    return TelephonyReply(PanelCode::SipDialOutReply, success, reason);
}

port_msg_t SipDisconnectOutboundCallReply(bool success, int reason) {
    return TelephonyReply(PanelCode::SipDisconnectOutboundCallReply, success, reason);
}

port_msg_t SipIncomingCall(std::string_view callerInfo) {
    return TelephonyNotice(PanelCode::SipIncomingCall, callerInfo);
}

port_msg_t SipDisconnectedCall(int reason) {
    return Message(PanelCode::SipDisconnectedCall, [&](ByteWriter& out) { out.U32Le(reason); });
}

port_msg_t SipDialInfo(std::string_view callerInfo) {
    const auto text = TelephonyText(callerInfo);
    return Message(PanelCode::SipDialInfo,
                   [&](ByteWriter& out) { out.U8(text.size()).Text(text, kTelephonyTextField); });
}

port_msg_t SipCliInfo(std::string_view callerInfo) {
    return TelephonyNotice(PanelCode::SipCliInfo, callerInfo);
}

}  // namespace Datacom
