#include "datalink/panel_hooks.h"

#include "foundation/log.h"

namespace {

void LogUnserved(const char* hook, DataToken token) {
    FC_LOG(2, "Collections", "CDataEndPoint::" << hook << "(): ignored by this endpoint, token=" << token);
}

}  // namespace

bool PanelHooks::OnPanelTypeRequest(DataToken token, Datacom::PanelInformation&, Datacom::pan_type_reply_t&) {
    LogUnserved("OnPanelTypeRequest", token);
    return false;
}

bool PanelHooks::OnPanelTypeRequest(DataToken token, Datacom::PanelInformation&, Datacom::pan_type_var_reply_t&) {
    LogUnserved("OnPanelTypeRequest", token);
    return false;
}

void PanelHooks::OnMatrixVersionRequest(std::uint16_t, std::uint16_t, std::uint16_t, std::uint8_t, std::uint8_t,
                                        DataToken token) {
    LogUnserved("OnMatrixVersionRequest", token);
}

void PanelHooks::OnSessionDisconnectRequest(const std::string&, DataToken token) {
    LogUnserved("OnSessionDisconnectRequest", token);
}

void PanelHooks::OnReceiveSipDialOut(const std::string&, DataToken token) {
    LogUnserved("OnReceiveSipDialOut", token);
}

void PanelHooks::OnReceiveSipDisconnectOutboundCall(DataToken token) {
    LogUnserved("OnReceiveSipDisconnectOutboundCall", token);
}

void PanelHooks::OnReceiveSipDialInfoOutboundCall(const std::string&, DataToken token) {
    LogUnserved("OnReceiveSipDialInfoOutboundCall", token);
}

void PanelHooks::OnReceiveSipIncomingCallReply(bool, DataToken token) {
    LogUnserved("OnReceiveSipIncomingCallReply", token);
}

void PanelHooks::OnReceiveSipDisconnectInboundCallReply(bool, DataToken token) {
    LogUnserved("OnReceiveSipDisconnectInboundCallReply", token);
}
