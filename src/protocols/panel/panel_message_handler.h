#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "datalink/data_connection.h"
#include "datalink/panel_hooks.h"
#include "datalink/port_messages/from_matrix.h"

/// Decodes what the matrix sends over one panel connection and raises the hooks for it. It also gives the answers that
/// every key panel owes the matrix. A message that ends before the fields read from it is logged and dropped.
///
/// Keeps no state. `SetPanelReset` may be called on any thread, the rest on the IVP thread only.
class DPIDataReceivedHandler {
public:
    DPIDataReceivedHandler(PanelHooks& hooks, CDataConnection& connection);

    void ProcessIPPanelAppMsg(std::span<const std::uint8_t> message);
    void SetPanelReset();

private:
    /// Offers the body to its raw hook. Returns true, and logs the message's name, when it was not consumed there.
    template <class RawBody>
    bool Declined(const RawBody& body, unsigned level, std::string_view name);

    /// Calls the handler with the parsed body.
    template <class Parsed>
    void Dispatch(const Datacom::port_msg_t& message, void (DPIDataReceivedHandler::*handler)(const Parsed&));

    void HandleDumbPanelMsg(std::span<const std::uint8_t> body);
    void HandleNetworkConfigurationData(const ip_panel_app_if_msg_nwk_connection_type_t& body);
    void ProcessPortMsg(const Datacom::port_msg_t& message);

    void HandleMatriceReset();
    void HandlePanelTypeRequest();
    void SendPanelInformation(std::uint16_t panelType, const Datacom::PanelInformation& information);
    void HandleSetCurrentPage(const Datacom::page_select_t& selection);
    void HandleIndicationData(const Datacom::indication_data_t& data);
    void HandleMultiPotPos(const Datacom::multiple_pot_position_t& pots);
    void HandleTextDataUnicode(const Datacom::KeyLabel& label);
    void HandleMatrixVersion(const Datacom::matrix_version_t& version);
    void HandleSessionDisconnectRequest(const Datacom::DpiConnectionDisconnectRequest_t& request);
    void HandleSipDialOut(const Datacom::DpiTelephony_ConnectIncomingRequest_t& request);
    void HandleSipIncomingCallReply(const Datacom::DpiTelephony_ConnectReply_t& reply);
    void HandleSipDisconnectInboundCallReply(const Datacom::DpiTelephony_DisconnectReply_t& reply);
    void HandleSipDisconnectOutboundCall(const Datacom::DpiTelephony_DisconnectRequest_t& request);
    void HandleSipDialInfoOutboundCall(const Datacom::DpiTelephony_DialInfo_t& info);

    PanelHooks& hooks_;
    CDataConnection& connection_;
    const DataToken token_;
};
