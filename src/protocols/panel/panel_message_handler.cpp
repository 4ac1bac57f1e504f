#include "protocols/panel/panel_message_handler.h"

#include <string>

#include "foundation/bytes.h"
#include "foundation/logging/log_throttle.h"

namespace {

constexpr const char* kModule = "Collections";

constexpr std::uint8_t kDialPage = 1;

/// The label of key 0 in this region gets a log line of its own.
constexpr std::uint8_t kDisplayRegion = 7;

void LogTooShort(std::string_view detail) {
    FC_LOG_THROTTLED_HERE(2, kModule, "[DCOM][NV]WARNING ----[ Message too short, " << detail << " ]----");
}

/// The label for the log: the low byte of each unit, up to the first zero unit.
std::string Narrow(std::u16string_view label) {
    std::string text = "UNICODE STRING  ";
    for (const auto unit : label.substr(0, label.find(u'\0'))) text += static_cast<char>(unit);
    return text;
}

}  // namespace

DPIDataReceivedHandler::DPIDataReceivedHandler(PanelHooks& hooks, CDataConnection& connection)
    : hooks_(hooks), connection_(connection), token_(connection.GetToken()) {}

template <class RawBody>
bool DPIDataReceivedHandler::Declined(const RawBody& body, unsigned level, std::string_view name) {
    if (hooks_.processRawDpi(token_, body)) return false;
    FC_LOG(level, kModule, "[DCOM][NV]OnReceive -> " << name);
    return true;
}

template <class Parsed>
void DPIDataReceivedHandler::Dispatch(const Datacom::port_msg_t& message,
                                      void (DPIDataReceivedHandler::*handler)(const Parsed&)) {
    if (const auto parsed = Parsed::Parse(message.body)) {
        (this->*handler)(*parsed);
    } else {
        LogTooShort("code:" + std::to_string(message.code));
    }
}

void DPIDataReceivedHandler::ProcessIPPanelAppMsg(std::span<const std::uint8_t> message) {
    ByteReader in{message};
    const auto type = in.U32Be();
    if (!in.Ok()) return LogTooShort("no type");
    const auto body = in.Rest();

    switch (IpPanelAppType{type}) {
        case IpPanelAppType::PortMessage:
            HandleDumbPanelMsg(body);
            break;
        case IpPanelAppType::UsernamePassword:
            Declined(ip_panel_app_if_msg_username_password_t{body}, 8, "USERNAME_PASSWORD");
            break;
        case IpPanelAppType::NetworkConnectionType:
            HandleNetworkConfigurationData({body});
            break;
        case IpPanelAppType::SystemDiagnosticsRequest:
            Declined(ip_panel_app_if_msg_sys_diags_rq_t{body}, 8, "SYS_DIAGS_RQ");
            break;
        case IpPanelAppType::PanelDiagnosticsRequest:
            Declined(ip_panel_app_if_msg_pnl_diags_rq_t{body}, 8, "PNL_DIAGS_RQ");
            break;
        case IpPanelAppType::SystemLogLevel:
            Declined(ip_panel_app_if_msg_sys_log_lvl_t{body}, 8, "DIAGS_LOG_LVL");
            break;
        case IpPanelAppType::PanelLogLevel:
            Declined(ip_panel_app_if_msg_pnl_log_lvl_t{body}, 8, "DIAGS_LOG_LVL");
            break;
        case IpPanelAppType::VoipRemoteConfig:
            Declined(ip_panel_app_if_msg_voip_remote_config_t{body}, 8, "LISTEN_PORT");
            break;
        case IpPanelAppType::SlaveControl:
            Declined(ip_panel_app_if_msg_slave_control_t{body}, 16, "SLAVE_CONTROL");
            break;
        default:
            if (!hooks_.processRawDpi(token_, type, message)) FC_LOG(8, kModule, "[DCOM][NV]OnReceive -> " << type);
    }
}

void DPIDataReceivedHandler::SetPanelReset() {
    FC_LOG(4, kModule, "[DCOM][NV]SetPanelReset()");
    connection_.SendDumbPanelMessage(Datacom::PanelReset());
}

void DPIDataReceivedHandler::HandleDumbPanelMsg(std::span<const std::uint8_t> body) {
    const auto message = Datacom::UnwrapPortMessage(body);
    if (!message) return LogTooShort("no code");
    if (Declined(*message, 16, "Dumb Panel Msg")) ProcessPortMsg(*message);
}

void DPIDataReceivedHandler::HandleNetworkConfigurationData(const ip_panel_app_if_msg_nwk_connection_type_t& body) {
    if (!Declined(body, 8, "NWK_CONNECTION_TYPE")) return;
    const auto configuration = CDataNetworkConfig::Parse(body);
    if (!configuration) return LogTooShort("NWK_CONNECTION_TYPE");
    hooks_.OnMdxHandleNetworkConfigurationData(token_, *configuration);
}

void DPIDataReceivedHandler::ProcessPortMsg(const Datacom::port_msg_t& message) {
    using Code = Datacom::MatrixCode;
    using Self = DPIDataReceivedHandler;
    switch (Code{message.code}) {
        case Code::MatrixReset:
            return HandleMatriceReset();
        case Code::PanelTypeRequest:
            return HandlePanelTypeRequest();
        case Code::PageSelect:
            return Dispatch(message, &Self::HandleSetCurrentPage);
        case Code::IndicationData:
            return Dispatch(message, &Self::HandleIndicationData);
        case Code::TextData:
            FC_LOG_THROTTLED_HERE(
                2, kModule,
                "[DCOM][NV]ERROR: HandleTextData() -> deprecated in 2.5, use HandleTextDataUnicode instead");
            return;
        case Code::MultiplePotPosition:
            return Dispatch(message, &Self::HandleMultiPotPos);
        case Code::KeyLabel:
            return Dispatch(message, &Self::HandleTextDataUnicode);
        case Code::MatrixVersion:
            return Dispatch(message, &Self::HandleMatrixVersion);
        case Code::SessionDisconnectRequest:
            return Dispatch(message, &Self::HandleSessionDisconnectRequest);
        case Code::SipDialOut:
            return Dispatch(message, &Self::HandleSipDialOut);
        case Code::SipIncomingCallReply:
            return Dispatch(message, &Self::HandleSipIncomingCallReply);
        case Code::SipDisconnectInboundCallReply:
            return Dispatch(message, &Self::HandleSipDisconnectInboundCallReply);
        case Code::SipDisconnectOutboundCall:
            return Dispatch(message, &Self::HandleSipDisconnectOutboundCall);
        case Code::SipDialInfo:
            return Dispatch(message, &Self::HandleSipDialInfoOutboundCall);
    }
    FC_LOG_THROTTLED_HERE(2, kModule, "[DCOM][NV]WARNING ----[ Unsupported message type:" << +message.code << " ]----");
}

void DPIDataReceivedHandler::HandleMatriceReset() {
    FC_LOG(4, kModule, "[DCOM][NV]HandleMatriceReset()");
    hooks_.OnMatriceReset();
}

void DPIDataReceivedHandler::HandlePanelTypeRequest() {
    FC_LOG(4, kModule, "[DCOM][NV]HandlePanelTypeRequest()");
    Datacom::pan_type_reply_t reply;
    Datacom::PanelInformation information;
    hooks_.OnPanelTypeRequest(token_, information, reply);
    FC_LOG(4, kModule,
           "[DCOM][NV] Receive message HandlePanelTypeRequest() PanelType: 0x" << std::hex << reply.panelType);
    connection_.SendDumbPanelMessage(Datacom::PanelTypeReply(reply));
    SendPanelInformation(reply.panelType, information);
    hooks_.OnPanelConfigured(token_);
}

void DPIDataReceivedHandler::SendPanelInformation(std::uint16_t panelType,
                                                  const Datacom::PanelInformation& information) {
    FC_LOG(4, kModule, "[DCOM][NV]SendPanelInformation()   PanelType is " << panelType);
    connection_.SendDumbPanelMessage(Datacom::PanelInformationMessage(panelType, information));
}

void DPIDataReceivedHandler::HandleSetCurrentPage(const Datacom::page_select_t& selection) {
    FC_LOG(4, kModule, "[DCOM][NV]HandleSetCurrentPage, Region:" << +selection.region << ",Page:" << +selection.page);
    if (selection.page == kDialPage) {
        hooks_.OnDialStarted(token_);
    } else {
        hooks_.OnDialStopped(token_);
    }
}

void DPIDataReceivedHandler::HandleIndicationData(const Datacom::indication_data_t& data) {
    FC_LOG(16, kModule, "[DCOM][NV]HandleIndicationData()");
    FC_LOG(16, kModule,
           "[DCOM][NV](): region:" << +data.region << ", page:" << +data.page << ", key:" << +data.key << ", rate_id:"
                                   << +data.rate << ", ind_data:" << +data.indication << ", value:" << +data.value);
    FC_LOG(16, kModule, "FullKey:" << Datacom::FullKey(data.region, data.page, data.key));
    hooks_.OnMdxHandleIndicationData(token_, data.key, data.page, data.region, data.rate, data.indication, data.value);
}

void DPIDataReceivedHandler::HandleMultiPotPos(const Datacom::multiple_pot_position_t& pots) {
    FC_LOG(4, kModule, "[DCOM][NV]HandleMultiPotPos()");
    hooks_.OnMdxHandleMultiPotPos(token_, pots.first, pots.second, pots.third, pots.fourth, pots.positions);
}

void DPIDataReceivedHandler::HandleTextDataUnicode(const Datacom::KeyLabel& label) {
    if (label.region == kDisplayRegion && label.key == 0) FC_LOG(8, kModule, Narrow(label.text));
    FC_LOG(4, kModule,
           "[DCOM][NV]HandleTextDataUnicode, region:"
               << +label.region << ", key:" << +label.key << ", page:" << +label.page << ", offset:" << +label.offset
               << ", flags:" << label.flags << ", length:" << +label.length << ", text: " << Narrow(label.text));
    if (label.key % 2 != 0) return;
    hooks_.OnMdxHandleTextDataUnicode(token_, Datacom::FullKey(label.region, label.page, label.key), label.text);
}

void DPIDataReceivedHandler::HandleMatrixVersion(const Datacom::matrix_version_t& version) {
    FC_LOG(4, kModule,
           "[DCOM][NV]HandleMatrixVersion() rack major: "
               << version.rackMajor << ", rack minor: " << version.rackMinor << ", revision: " << version.revision
               << ", system major: " << +version.systemMajor << ", system minor: " << +version.systemMinor);
    hooks_.OnMatrixVersionRequest(version.rackMajor, version.rackMinor, version.revision, version.systemMajor,
                                  version.systemMinor, token_);
}

void DPIDataReceivedHandler::HandleSessionDisconnectRequest(const Datacom::DpiConnectionDisconnectRequest_t& request) {
    FC_LOG(4, kModule, "[DCOM][NV]HandleSessionDisconnectRequest for reason: " << request.reason);
    hooks_.OnSessionDisconnectRequest(request.reason, token_);
}

void DPIDataReceivedHandler::HandleSipDialOut(const Datacom::DpiTelephony_ConnectIncomingRequest_t& request) {
    FC_LOG(4, kModule, "[DCOM][NV]HandleSipDialOut");
    hooks_.OnReceiveSipDialOut(request.number, token_);
}

void DPIDataReceivedHandler::HandleSipIncomingCallReply(const Datacom::DpiTelephony_ConnectReply_t& reply) {
    FC_LOG(4, kModule, "[DCOM][NV]HandleSipIncomingCallReply");
    hooks_.OnReceiveSipIncomingCallReply(reply.success, token_);
}

void DPIDataReceivedHandler::HandleSipDisconnectInboundCallReply(const Datacom::DpiTelephony_DisconnectReply_t& reply) {
    FC_LOG(4, kModule, "[DCOM][NV]HandleSipDisconnectInboundCallReply");
    hooks_.OnReceiveSipDisconnectInboundCallReply(reply.success, token_);
}

void DPIDataReceivedHandler::HandleSipDisconnectOutboundCall(const Datacom::DpiTelephony_DisconnectRequest_t& request) {
    FC_LOG(4, kModule, "[DCOM][NV]HandleSipDisconnectOutboundCall call ended for reason: " << request.reason);
    hooks_.OnReceiveSipDisconnectOutboundCall(token_);
}

void DPIDataReceivedHandler::HandleSipDialInfoOutboundCall(const Datacom::DpiTelephony_DialInfo_t& info) {
    FC_LOG(
        16, kModule,
        "[DCOM][NV]HandleSipDialInfoOutboundCall dialing: " << info.text << " len: " << static_cast<char>(info.length));
    hooks_.OnReceiveSipDialInfoOutboundCall(info.text, token_);
}
