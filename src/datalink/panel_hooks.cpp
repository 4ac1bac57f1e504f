/*
 * Gives the hooks that a panel must serve a default that only logs the hook's name and the token.
 * Each default passes its own throttle to `LogUnserved`, and those that return a value report
 * failure.
 */
#include "datalink/panel_hooks.h"

#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"

namespace {

/// The peer decides how often it asks, so each hook holds its own line back.
void LogUnserved(LogThrottle& lines, const char* hook, DataToken token) {
    FC_LOG_THROTTLED(lines, 2, "Collections",
                     "CDataEndPoint::" << hook << "(): ignored by this endpoint, token=" << token);
}

}  // namespace

bool PanelHooks::OnPanelTypeRequest(DataToken token, Datacom::PanelInformation&, Datacom::pan_type_reply_t&) {
    // Being static, the throttle is shared by all endpoints and tokens: one busy connection also
    // holds back this hook's line for the others.
    static LogThrottle lines;
    LogUnserved(lines, "OnPanelTypeRequest", token);
    // Tells the caller that `reply` was not filled in.
    return false;
}

bool PanelHooks::OnPanelTypeRequest(DataToken token, Datacom::PanelInformation&, Datacom::pan_type_var_reply_t&) {
    // This overload logs the same name as the one above, but counts its lines apart.
    static LogThrottle lines;
    LogUnserved(lines, "OnPanelTypeRequest", token);
    return false;
}

void PanelHooks::OnMatrixVersionRequest(std::uint16_t, std::uint16_t, std::uint16_t, std::uint8_t, std::uint8_t,
                                        DataToken token) {
    static LogThrottle lines;
    LogUnserved(lines, "OnMatrixVersionRequest", token);
}

void PanelHooks::OnSessionDisconnectRequest(const std::string&, DataToken token) {
    static LogThrottle lines;
    LogUnserved(lines, "OnSessionDisconnectRequest", token);
}

// The number dialled is left out of the log, as are the texts of the other hooks.
void PanelHooks::OnReceiveSipDialOut(const std::string&, DataToken token) {
    static LogThrottle lines;
    LogUnserved(lines, "OnReceiveSipDialOut", token);
}

void PanelHooks::OnReceiveSipDisconnectOutboundCall(DataToken token) {
    static LogThrottle lines;
    LogUnserved(lines, "OnReceiveSipDisconnectOutboundCall", token);
}

void PanelHooks::OnReceiveSipDialInfoOutboundCall(const std::string&, DataToken token) {
    static LogThrottle lines;
    LogUnserved(lines, "OnReceiveSipDialInfoOutboundCall", token);
}

void PanelHooks::OnReceiveSipIncomingCallReply(bool, DataToken token) {
    static LogThrottle lines;
    LogUnserved(lines, "OnReceiveSipIncomingCallReply", token);
}

void PanelHooks::OnReceiveSipDisconnectInboundCallReply(bool, DataToken token) {
    static LogThrottle lines;
    LogUnserved(lines, "OnReceiveSipDisconnectInboundCallReply", token);
}
