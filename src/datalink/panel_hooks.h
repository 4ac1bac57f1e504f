#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "datalink/data_token.h"
#include "datalink/port_messages/from_panel.h"
#include "datalink/port_messages/ip_panel_app.h"
#include "datalink/port_messages/port_message.h"

/// What a matrix panel connection reports to its endpoint. Every hook is raised on the IVP thread with no lock held,
/// and is only lent its arguments.
///
/// The hooks without a body here are those that a panel must serve; their defaults log the omission. A class that
/// overrides one of several overloads brings the others along with a using-declaration.
class PanelHooks {
public:
    virtual ~PanelHooks() = default;

    /// The matrix asks what panel this is. Returns whether the answer was filled in; it is sent either way.
    virtual bool OnPanelTypeRequest(DataToken token, Datacom::PanelInformation& information,
                                    Datacom::pan_type_reply_t& reply);

    /// That answer has gone out.
    virtual void OnPanelConfigured(DataToken) {}
    virtual void OnMatriceReset() {}
    virtual void OnMatrixVersionRequest(std::uint16_t rackMajor, std::uint16_t rackMinor, std::uint16_t revision,
                                        std::uint8_t systemMajor, std::uint8_t systemMinor, DataToken token);
    virtual void OnSessionDisconnectRequest(const std::string& reason, DataToken token);
    virtual void OnMdxHandleNetworkConfigurationData(DataToken, const CDataNetworkConfig&) {}

    /// The matrix has selected the dial page, or another one.
    virtual void OnDialStarted(DataToken) {}
    virtual void OnDialStopped(DataToken) {}

    /// A key label, which may hold zero units. `fullKey` is region << 24 | page << 16 | key.
    virtual void OnMdxHandleTextDataUnicode(DataToken, int /*fullKey*/, std::u16string_view /*label*/) {}
    virtual void OnMdxHandleIndicationData(DataToken, std::uint8_t /*key*/, std::uint8_t /*page*/,
                                           std::uint8_t /*region*/, std::uint8_t /*rate*/, std::uint8_t /*indication*/,
                                           std::uint8_t /*value*/) {}

    /// The first four bytes of the message, then all the others, which may be none.
    virtual void OnMdxHandleMultiPotPos(DataToken, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                                        std::span<const std::uint8_t> /*positions*/) {}

    // Telephony.
    virtual void OnReceiveSipDialOut(const std::string& number, DataToken token);
    virtual void OnReceiveSipDisconnectOutboundCall(DataToken token);
    virtual void OnReceiveSipDialInfoOutboundCall(const std::string& dialled, DataToken token);
    virtual void OnReceiveSipIncomingCallReply(bool success, DataToken token);
    virtual void OnReceiveSipDisconnectInboundCallReply(bool success, DataToken token);

    // First refusal of every message: true consumes it, and no other hook is raised.
    virtual bool processRawDpi(DataToken, const Datacom::port_msg_t&) { return false; }
    virtual bool processRawDpi(DataToken, const ip_panel_app_if_msg_username_password_t&) { return false; }
    virtual bool processRawDpi(DataToken, const ip_panel_app_if_msg_nwk_connection_type_t&) { return false; }
    virtual bool processRawDpi(DataToken, const ip_panel_app_if_msg_sys_diags_rq_t&) { return false; }
    virtual bool processRawDpi(DataToken, const ip_panel_app_if_msg_pnl_diags_rq_t&) { return false; }
    virtual bool processRawDpi(DataToken, const ip_panel_app_if_msg_sys_log_lvl_t&) { return false; }
    virtual bool processRawDpi(DataToken, const ip_panel_app_if_msg_pnl_log_lvl_t&) { return false; }
    virtual bool processRawDpi(DataToken, const ip_panel_app_if_msg_voip_remote_config_t&) { return false; }
    virtual bool processRawDpi(DataToken, const ip_panel_app_if_msg_slave_control_t&) { return false; }

    /// A message of any other type, whole.
    virtual bool processRawDpi(DataToken, std::uint32_t /*type*/, std::span<const std::uint8_t>) { return false; }

    // Reserved: no message raises these.
    virtual bool OnPanelTypeRequest(DataToken token, Datacom::PanelInformation& information,
                                    Datacom::pan_type_var_reply_t& reply);
    virtual void OnMdxHandleTextDataUnicode(DataToken, int /*fullKey*/, const std::string& /*label*/) {}
    virtual void OnUpdateKeypad(int, int, int, int) {}
    virtual void OnVolume(DataToken, int, int) {}
    virtual void OnSetCurrentPage(int, int) {}
};
