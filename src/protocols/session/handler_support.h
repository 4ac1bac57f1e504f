#pragma once

// What the sources of the session connection share. Not for other folders.

#include <array>

#include "datalink/data_connection.h"
#include "datalink/data_endpoint.h"
#include "foundation/logging/log_throttle.h"
#include "messages/message.h"

namespace session {

inline constexpr const char* kModule = "DCOM";

/// What the status hooks report for a list request that brought no item.
inline constexpr int kListEmpty = -1;
inline constexpr int kListFailed = -2;

/// What they report for an action.
inline constexpr int kActionDone = 1;
inline constexpr int kActionFailed = -1;

/// `message` as the class that a handler is about to read. Logs and returns null if it is of another.
template <class Message>
const Message* Expect(const CVsMessage& message) {
    const auto* typed = dynamic_cast<const Message*>(&message);
    if (!typed)
        FC_LOG_THROTTLED_HERE(2, kModule,
                              "CSessDataConnection: dropped, not the payload that its handler reads: " << message);
    return typed;
}

/// One step of an invitation: its name at the endpoint, on the wire and in the log.
struct InviteKind {
    CDataConnection::InviteCommand kind;
    CVsMessage::Command command;
    const char* name;
    const char* sentNote;
};

inline constexpr auto kInviteKinds = [] {
    using enum CDataConnection::InviteCommand;
    using enum CVsMessage::Command;
    return std::to_array<InviteKind>({
        {Invite, CMD_CONF_INVITE, "CMD_CONF_INVITE", " (sendInvite)"},
        {Cancel, CMD_CONF_CANCEL_INVITE, "CMD_CONF_CANCEL_INVITE", " (sendInvite)"},
        {Accept, CMD_CONF_ACCEPT, "CMD_CONF_ACCEPT", " (sendInvite)"},
        {Reject, CMD_CONF_REJECT, "CMD_CONF_REJECT", " (sendInvite)"},
        // Goes out as a rejection, and never comes in: the row above is found first.
        {INVITE_UNKNOWN, CMD_CONF_REJECT, "INVITE_UNKNOWN", " (not handled) "},
        {TimedOut, CMD_CONF_TIMED_OUT, "CMD_CONF_TIMED_OUT", "(sendInvite) "},
        {AbortIncoming, CMD_CONF_ABORT_INCOMING, "CMD_CONF_ABORT_INCOMING", "(sendInvite) "},
        {AbortOutgoing, CMD_CONF_ABORT_OUTGOING, "CMD_CONF_ABORT_OUTGOING", "(sendInvite) "},
        {Forced, CMD_CONF_INVITE_FORCED, "CMD_CONF_INVITE_FORCED", " (sendInvite)"},
    });
}();

}  // namespace session
