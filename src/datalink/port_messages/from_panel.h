#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datalink/port_messages/port_message.h"

// The port messages that the panel sends. A number wider than its field keeps its low bits; a text is cut to its
// field. Any thread.
namespace Datacom {

/// What kind of panel this is. The matrix alone knows what the fields after the type mean.
struct pan_type_reply_t {
    std::uint16_t panelType = 0;
    std::uint8_t variant = 0;
    std::uint32_t options = 0;
    std::uint8_t revision = 0;

    /// The reply with which this client passes for a panel of that type.
    static pan_type_reply_t For(std::uint16_t type);
};

/// A panel type reply of free length, which no matrix asks for at present.
struct pan_type_var_reply_t {
    std::vector<std::uint8_t> bytes;
};

/// The texts that describe the panel to the matrix.
struct PanelInformation {
    std::string osVersion;   ///< Up to three numbers, as in "1.2.3".
    std::string appVersion;  ///< Likewise.
    std::string appInfo;     ///< At most 64 bytes are sent.
};

port_msg_t PanelTypeReply(const pan_type_reply_t& reply);
port_msg_t PanelInformationMessage(std::uint16_t panelType, const PanelInformation& information);
port_msg_t PanelReset();

/// A key was pressed (1) or released (0), or another field of the panel took a new value.
port_msg_t FieldUpdate(int key, int region, int value);

/// `volume` is a level, or a signed step of the main volume.
port_msg_t Volume(int volume);

// Telephony. The texts carry at most 79 characters.
port_msg_t SipDialOutReply(bool success, int reason);
port_msg_t SipDisconnectOutboundCallReply(bool success, int reason);
port_msg_t SipIncomingCall(std::string_view callerInfo);
port_msg_t SipDisconnectedCall(int reason);
port_msg_t SipDialInfo(std::string_view callerInfo);
port_msg_t SipCliInfo(std::string_view callerInfo);

}  // namespace Datacom
