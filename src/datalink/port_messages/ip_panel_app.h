#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "datalink/port_messages/port_message.h"

// The envelope of the panel protocol: a big-endian 32-bit type, then the body of that type. Any thread.

enum class IpPanelAppType : std::uint32_t {
    PortMessage = 1,  ///< Two unused bytes, then one port message. Both directions.

    // From the matrix.
    UsernamePassword = 2,
    NetworkConnectionType = 3,
    SystemDiagnosticsRequest = 4,
    PanelDiagnosticsRequest = 5,
    SystemLogLevel = 6,
    PanelLogLevel = 7,
    VoipRemoteConfig = 8,
    SlaveControl = 9,

    // From the panel.
    ProcessingAudio = 10,
    DspSilenceDetection = 11,
};

/// The unread body of a message of one type. The bytes are lent, and are as many as the matrix chose to send.
template <IpPanelAppType>
struct IpPanelAppBody {
    std::span<const std::uint8_t> bytes;
};

using ip_panel_app_if_msg_username_password_t = IpPanelAppBody<IpPanelAppType::UsernamePassword>;
using ip_panel_app_if_msg_nwk_connection_type_t = IpPanelAppBody<IpPanelAppType::NetworkConnectionType>;
using ip_panel_app_if_msg_sys_diags_rq_t = IpPanelAppBody<IpPanelAppType::SystemDiagnosticsRequest>;
using ip_panel_app_if_msg_pnl_diags_rq_t = IpPanelAppBody<IpPanelAppType::PanelDiagnosticsRequest>;
using ip_panel_app_if_msg_sys_log_lvl_t = IpPanelAppBody<IpPanelAppType::SystemLogLevel>;
using ip_panel_app_if_msg_pnl_log_lvl_t = IpPanelAppBody<IpPanelAppType::PanelLogLevel>;
using ip_panel_app_if_msg_voip_remote_config_t = IpPanelAppBody<IpPanelAppType::VoipRemoteConfig>;
using ip_panel_app_if_msg_slave_control_t = IpPanelAppBody<IpPanelAppType::SlaveControl>;

/// The network settings that the matrix has for this panel.
struct CDataNetworkConfig {
    std::uint16_t channel = 0;
    std::uint16_t min_jb = 0;  ///< Bounds of the jitter buffer.
    std::uint16_t max_jb = 0;
    std::uint8_t codec = 0;
    std::uint8_t fec_level = 0;
    std::uint8_t silencesuppr = 0;
    std::uint8_t noisefilter = 0;
    std::uint8_t echocancel = 0;

    /// Nothing when the body is too short.
    static std::optional<CDataNetworkConfig> Parse(const ip_panel_app_if_msg_nwk_connection_type_t& body);
};

namespace Datacom {

/// The port message in the body of a message of type PortMessage; nothing when the body ends before the code.
std::optional<port_msg_t> UnwrapPortMessage(std::span<const std::uint8_t> body);

// Whole messages, ready for the link.
std::vector<std::uint8_t> WrapPortMessage(const port_msg_t& message);
std::vector<std::uint8_t> ProcessingAudioMessage(bool enabled);
std::vector<std::uint8_t> DspSilenceDetectionMessage(bool enabled);

/// Code and body without the envelope, which is how the matrix expects dialling and volume changes.
std::vector<std::uint8_t> BarePortMessage(const port_msg_t& message);

}  // namespace Datacom
