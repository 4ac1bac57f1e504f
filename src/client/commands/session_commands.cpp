// The commands that queue a request for a server.

#include <utility>

#include "client/client_log.h"
#include "client/client_manager.h"

// Turns each command into an action and has ChangeTask apply it to the task of the given
// connection, so a call here queues work and does not wait for a server's reply. Simple requests
// pass through QueueRequest, which wraps a code and an int; commands with more fields build a
// details struct and go straight to QueueOtherCallAction. The conference commands bypass both,
// since they use the task's conference queue. The bool result reports on the queueing, not on what
// the server makes of the request.
bool IClientManager::QueueOtherCallAction(int connectionId, IClientTask::OtherCallAction action,
                                          std::string_view command) {
    // The lambda holds references to this call's parameters and moves from action, so it must run
    // before the call returns, and no more than once.
    return ChangeTask(
        connectionId, [&](IClientTask& task) { task.QueueOtherCallAction(std::move(action)); }, command);
}

// The callers here share one command label, so their own log lines are what tell the requests
// apart.
bool IClientManager::QueueRequest(int connectionId, IClientTask::Action action, int value) {
    return QueueOtherCallAction(connectionId, {action, value}, "QueueOtherCallAction");
}

bool IClientManager::RequestPublicConfList(int connectionId, bool request) {
    // Refused before anything is logged or queued. The other commands in this group leave the id
    // to ChangeTask.
    if (connectionId == kNoConnection) return false;
    FC_LOG(16, kClientLog, "RequestPublicConfList() connectionId=" << connectionId);
    return QueueConferenceAction(connectionId, 0, IClientTask::GET_CONFS, request, "RequestPublicConfList");
}

bool IClientManager::RequestConferences(int connectionId, bool request) {
    FC_LOG(16, kClientLog, "RequestConference() connectionId=" << connectionId);
    // The bool travels as the action's int value: true becomes 1, false becomes 0.
    return QueueRequest(connectionId, IClientTask::GET_CONF_LIST, request);
}

bool IClientManager::RequestContacts(int connectionId) {
    FC_LOG(16, kClientLog, "RequestContacts() connectionId=" << connectionId);
    return QueueRequest(connectionId, IClientTask::GET_CONTACTS);
}

bool IClientManager::RequestContactGroups(int connectionId) {
    FC_LOG(16, kClientLog, "RequestContactGroups() connectionId=" << connectionId);
    return QueueRequest(connectionId, IClientTask::GET_CONTACT_GROUPS);
}

bool IClientManager::RequestChannels(int connectionId) {
    FC_LOG(16, kClientLog, "RequestChannels() connectionId=" << connectionId);
    return QueueRequest(connectionId, IClientTask::GET_CHANNEL_CONTACTS);
}

bool IClientManager::SelectPartition(int connectionId, int partition) {
    FC_LOG(16, kClientLog, "SelectPartition() connectionId=" << connectionId << " Partition:" << partition);
    return QueueRequest(connectionId, IClientTask::SELECT_PARTITION, partition);
}

bool IClientManager::SelectRole(int connectionId, int role) {
    FC_LOG(16, kClientLog, "SelectRole() connectionId=" << connectionId << " Role:" << role);
    return QueueRequest(connectionId, IClientTask::SELECT_ROLE, role);
}

bool IClientManager::SetICMode(int connectionId, int mode) {
    FC_LOG(8, kClientLog, "SetICMode () connectionId=" << connectionId << " " << mode);
    return QueueRequest(connectionId, IClientTask::SET_IC_MODE, mode);
}

bool IClientManager::SetStatus(int connectionId, Presence::clienttype_t clientType, int status, int inputs,
                               int outputs) {
    FC_LOG(16, kClientLog, "SetStatus () connectionId=" << connectionId << " " << status);
    // The status itself is the action's value; the details carry what does not fit in that one
    // int.
    const IClientTask::SetStatusAction details{clientType, inputs, outputs};
    return QueueOtherCallAction(connectionId, {IClientTask::SET_STATUS, status, details}, "QueueSetStatusAction");
}

bool IClientManager::ChangeParticipantRole(int connectionId, int role) {
    FC_LOG(16, kClientLog, "ChangeParticipantRole () connectionId=" << connectionId << " " << role);
    // The role goes out twice, as the action's value and inside the details, so a change must keep
    // the two equal.
    const IClientTask::ChangeRoleAction details{role};
    return QueueOtherCallAction(connectionId, {IClientTask::CHANGE_ROLE, role, details}, "QueueChangeRoleAction");
}

bool IClientManager::SendInvite(int connectionId, int command, std::string_view sourceUser, std::uint32_t conferenceId,
                                IVPAddress destination) {
    FC_LOG(8, kClientLog, "SendInvite() connectionId=" << connectionId << " " << command);
    // The user name is copied into a string because the action outlives this call, while the
    // view's buffer belongs to the caller.
    const IClientTask::SendInviteAction details{std::string{sourceUser}, Presence::ConferenceKey{conferenceId},
                                                destination};
    return QueueOtherCallAction(connectionId, {IClientTask::SEND_INVITE, command, details}, "QueueSendInviteAction");
}

bool IClientManager::SendChatMsg(int connectionId, std::uint32_t participantId, std::string_view userName,
                                 std::string_view message, IVPAddress destination) {
    FC_LOG(8, kClientLog, "SendChatMsg() connectionId=" << connectionId << " " << message);
    // Both views are copied for the same reason as in SendInvite. A chat message has no number of
    // its own, so the action's value is 0.
    const IClientTask::SendChatAction details{std::string{userName}, std::string{message},
                                              Presence::ParticipantKey{participantId}, destination};
    return QueueOtherCallAction(connectionId, {IClientTask::SEND_CHAT, 0, details}, "QueueSendChatMsgAction");
}

bool IClientManager::SendConfConfLink(int connectionId, std::uint32_t conferenceId, std::uint32_t programId,
                                      int ifbDimLevel, bool confRequest) {
    const Presence::ProgramKey program{programId};
    // An invalid program key is let through, but a valid key of another kind is refused with false
    // and nothing is queued. Dropping the IsValid test would refuse the invalid keys too.
    if (program.IsValid() && !program.IsProgram()) return false;

    const Presence::ConferenceConfLinkKey link{Presence::ConferenceKey{conferenceId}, program};
    // Captures by reference, so link and the parameters must still exist when ChangeTask runs it.
    const auto queue = [&](IClientTask& task) {
        task.QueueConfConferenceAction(IClientTask::SEND_CONF_CONF_LINK, link, ifbDimLevel, confRequest);
    };
    return ChangeTask(connectionId, queue, "SendConfConfLink");
}
