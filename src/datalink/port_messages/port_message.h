#pragma once

#include <cstdint>
#include <vector>

/// The messages that a digital matrix and a key panel exchange. Plain values and pure functions, for any thread.
namespace Datacom {

/// A message code, then the body of that code exactly as it travels.
///
/// Multi-byte fields are big-endian, except the reasons of the telephony messages and the options of the panel type
/// reply.
struct port_msg_t {
    std::uint8_t code = 0;
    std::vector<std::uint8_t> body;

    friend bool operator==(const port_msg_t&, const port_msg_t&) = default;
};

/// The codes of the port messages that the matrix sends.
enum class MatrixCode : std::uint8_t {
    MatrixReset = 0x63,
    PanelTypeRequest = 0x80,
    PageSelect = 0x86,
    IndicationData = 0x87,
    TextData = 0x8C,  ///< Deprecated in favour of KeyLabel.
    MultiplePotPosition = 0x98,
    KeyLabel = 0xA9,
    MatrixVersion = 0xE7,
    SessionDisconnectRequest = 0xEC,
    SipDialOut = 0xF1,
    SipIncomingCallReply = 0xF2,
    SipDisconnectInboundCallReply = 0xF3,
    SipDisconnectOutboundCall = 0xF4,
    SipDialInfo = 0xF5,
};

/// The codes of the port messages that the panel sends.
enum class PanelCode : std::uint8_t {
    PanelTypeReply = 0x90,
    PanelReset = 0x92,
    FieldUpdate = 0x93,
    Volume = 0x96,
    PanelInformation = 0x9E,
    SipDialOutReply = 0xF1,
    SipIncomingCall = 0xF2,
    SipDisconnectedCall = 0xF3,
    SipDisconnectOutboundCallReply = 0xF4,
    SipDialInfo = 0xF5,
    SipCliInfo = 0xF6,
};

}  // namespace Datacom
