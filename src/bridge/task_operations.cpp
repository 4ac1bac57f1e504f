// IClientIvpManager: sending what a task has queued.

#include <array>

#include "bridge/bridge_log.h"
#include "bridge/handlers/data_endpoint.h"
#include "bridge/ivp_manager.h"
#include "bridge/presence/manager.h"
#include "client/task/client_task.h"

namespace {

using Task = IClientTask;

// The queue carries the command as a plain int, so the range is checked before the cast. Values
// from 0 up to Forced are taken over; -1 or Forced plus one becomes INVITE_UNKNOWN, which is still
// passed on with the invite. A new enumerator placed after Forced needs this bound to be moved.
CDataConnection::InviteCommand IntToInviteCommand(int value) {
    using enum CDataConnection::InviteCommand;
    return value >= 0 && value <= static_cast<int>(Forced) ? static_cast<CDataConnection::InviteCommand>(value)
                                                           : INVITE_UNKNOWN;
}

/// False when the action is no request of a session.
bool SendSessionRequest(CDataEndPoint& endpoint, DataToken token, const Task::OtherCallAction& action) {
    // The result only says whether the action was one of these kinds, not whether the endpoint
    // managed to send it. The case label decides which type As is asked for, so label and type
    // have to be changed together.
    switch (action.action) {
        case Task::GET_CONTACTS:
            endpoint.GetContacts(token);
            return true;
        case Task::GET_CONF_LIST:
            // Any value but 0 counts as true here, so 2 and -1 do too.
            endpoint.RequestConfList(token, action.value != 0);
            return true;
        case Task::GET_CONTACT_GROUPS:
            endpoint.GetContactGroups(token);
            return true;
        case Task::GET_CHANNEL_CONTACTS:
            endpoint.GetChannelContacts(token);
            return true;
        case Task::SELECT_PARTITION:
            endpoint.SelectPartition(token, action.value);
            return true;
        case Task::SELECT_ROLE:
            endpoint.SelectRole(token, action.value);
            return true;
        // The new status itself travels in the action's value; the client type and the two counts
        // come from the attached data.
        case Task::SET_STATUS: {
            const auto& status = action.As<Task::SetStatusAction>();
            endpoint.SetStatus(token, status.clientType, action.value, status.inputs, status.outputs);
            return true;
        }
        case Task::SEND_INVITE: {
            const auto& invite = action.As<Task::SendInviteAction>();
            endpoint.SendInvite(token, IntToInviteCommand(action.value), invite.sourceUser, invite.conferenceKey,
                                invite.destIvp.value);
            return true;
        }
        case Task::SEND_CHAT: {
            const auto& chat = action.As<Task::SendChatAction>();
            endpoint.SendChatMsg(token, chat.participantKey, chat.userName, chat.message, chat.destIvp.value);
            return true;
        }
        // The role comes from the attached data, whereas SELECT_ROLE takes it from the action's
        // value.
        case Task::CHANGE_ROLE:
            endpoint.ChangeParticipantRole(token, action.As<Task::ChangeRoleAction>().role);
            return true;
        case Task::SET_IC_MODE:
            endpoint.SetICMode(token, action.value);
            return true;
        default:
            return false;
    }
}

/// False when the action is no request of a panel.
bool SendPanelRequest(CDataEndPoint& endpoint, DataToken token, const Task::OtherCallAction& action) {
    // Tried only after SendSessionRequest has declined the action. A false from here makes
    // RunOtherCallAction log the action as unrecognized and go on to the next one.
    switch (action.action) {
        case Task::MDX_RESET_PANEL:
            endpoint.SetPanelReset(token, IClientIvpDataEndpoint::kPanelResetKind);
            return true;
        case Task::MDX_UPDATE_KEY: {
            const auto& update = action.As<Task::MdxUpdateKeyAction>();
            endpoint.SetFieldUpdate(token, update.key, update.region, update.fieldValue, "");
            return true;
        }
        case Task::MDX_PROCESSING_AUDIO:
            endpoint.SetProcessingAudio(token, action.As<Task::MdxProcessingAudioAction>().enable);
            return true;
        case Task::MDX_DSP_SILENCE_DETECTION:
            endpoint.SetDspSilenceDetection(token, action.As<Task::MdxDspSilenceDetectionAction>().enable);
            return true;
        case Task::DIAL_OUT_SIP_MESSAGE_REPLY: {
            const auto& reply = action.As<Task::DialOutSipMessageReplyAction>();
            endpoint.SendReceiveSipDialOutReply(token, reply.success, reply.reason);
            return true;
        }
        case Task::DISCONNECT_SIP_CALL_MESSAGE_REPLY: {
            const auto& reply = action.As<Task::DisconnectSipCallMessageReplyAction>();
            endpoint.SendRecieveSipDisconnectOutboundCallReply(token, reply.success, reply.reason);
            return true;
        }
        case Task::NOTIFY_INCOMING_SIP_CALL:
            endpoint.NotifyIncomingSipCall(token, action.As<Task::NotifyIncomingSipCallAction>().callerInfo);
            return true;
        case Task::NOTIFY_DISCONNECTED_SIP_CALL:
            endpoint.NotifyDisconnectedSipCall(token, action.As<Task::NotifyDisconnectedSipCallAction>().reason);
            return true;
        case Task::NOTIFY_INCOMING_SIP_DIAL_INFO:
            endpoint.NotifyIncomingSipDialInfo(token, action.As<Task::NotifyIncomingSipDialInfoAction>().callerInfo);
            return true;
        case Task::NOTIFY_INCOMING_SIP_CLI_INFO:
            endpoint.NotifyIncomingSipCliInfo(token, action.As<Task::NotifyIncomingSipCliInfoAction>().callerInfo);
            return true;
        default:
            return false;
    }
}

// CHANGE_STATUS and GET_CONFS go to the endpoint under the task's token. The other supported
// actions go to the presence manager, where the task's key stands for the participant and the
// action names the conference.
void RunOneConferenceAction(CDataEndPoint& endpoint, const Task& task, const Task::ConferenceAction& action) {
    auto& presence = *IClient::Manager::Instance();
    const Presence::ParticipantConfLinkKey link{task.GetKey(), action.conferenceKey};
    // The narrowing wraps around: 65536 becomes 0 and -1 becomes 65535. Only the volume and dim
    // actions use this form of the value.
    const auto level = static_cast<std::uint16_t>(action.value);
    // Only 1 switches on. SET_MUTE with 0, 2 or -1 unmutes, unlike GET_CONFS below, which takes
    // any value but 0 as true.
    const bool on = action.value == 1;
    const auto log = [&](const char* name, unsigned logLevel = 16) {
        BRIDGE_LOG(logLevel, "RunConferenceAction(" << name << ") taskID=" << task.GetTaskId() << link.conference);
    };

    switch (action.action) {
        case Task::CHANGE_STATUS:
            log("CHANGE_STATUS");
            endpoint.SetConfUpdate(task.GetDataConnectionToken(), link.conference, action.value);
            break;
        // Both kinds set the same level; they differ in the last argument, which is true for
        // SET_VOLUME_NOTIFY alone.
        case Task::SET_VOLUME:
        case Task::SET_VOLUME_NOTIFY:
            presence.SetConferenceVolume(link, level, action.action == Task::SET_VOLUME_NOTIFY);
            break;
        case Task::SET_MUTE:
            log("SET_MUTE");
            on ? presence.MuteConference(link) : presence.UnMuteConference(link);
            break;
        case Task::SET_CALL:
            log("SET_CALL");
            presence.CallConferenceParticipants(link.participant, link.conference, on);
            break;
        case Task::SET_TALK:
            log("SET_TALK");
            presence.TalkEventOnConferenceParticipants(link.participant, link.conference, on);
            break;
        case Task::SET_CONTROL:
            log("SET_CONTROL");
            presence.ControlEventOnConferenceParticipants(link.participant, link.conference, on);
            break;
        case Task::SET_RMK:
            log("SET_RMK");
            presence.RMKConferenceParticipants(link.participant, link.conference);
            break;
        // The same endpoint request as GET_CONF_LIST in SendSessionRequest, but reached through
        // the queue of conference actions.
        case Task::GET_CONFS:
            log("GET_CONFS");
            endpoint.RequestConfList(task.GetDataConnectionToken(), action.value != 0);
            break;
        case Task::SET_DIM_LEVEL:
            log("SET_DIM_LEVEL", 32);
            presence.SetDimProgramVolume(link, level);
            break;
        // An unknown action is only logged. The caller is not told, and so treats it like one that
        // was carried out.
        default:
            BRIDGE_LOG(16, "RunConferenceAction() taskID=" << task.GetTaskId() << link.conference
                                                           << " action=" << action.action << " value=" << action.value
                                                           << " Conference Action NOT supported !!");
    }
}

}  // namespace

// Empties the task's queue in order. The token is read once before the loop, so every request of
// one pass goes out under the same token.
void IClientIvpManager::RunOtherCallAction(IClientTask& task) {
    BRIDGE_LOG(16, "RunOtherCallAction() taskID=" << task.GetTaskId());
    const auto token = task.GetDataConnectionToken();
    while (const auto action = task.DequeueOtherCallAction()) {
        // This kind concerns the call and not the endpoint, so it is picked out before the two
        // senders are tried. The key is read from the task now, not from the action: if it was
        // changed twice before this pass, both actions set the latest key. Without a call for the
        // task the action is dropped.
        if (action->action == Task::SET_CONNECTION_CONFIG_KEY) {
            if (const auto call = calls_->GetCall(task)) call->SetConfigKey(task.GetConnectionConfigKeyCopy());
        } else if (!SendSessionRequest(*dataEndpoint_, token, *action) &&
                   !SendPanelRequest(*dataEndpoint_, token, *action)) {
            BRIDGE_LOG(2, "RunOtherCallAction: Unrecognized Action");
        }
    }
}

// Works through the conference queue until it is empty, one action at a time, so requests leave in
// the order in which they were queued.
void IClientIvpManager::RunConferenceAction(IClientTask& task) {
    BRIDGE_LOG(16, "RunConferenceAction() taskID=" << task.GetTaskId());
    while (const auto action = task.DequeueConferenceAction()) {
        RunOneConferenceAction(*dataEndpoint_, task, *action);
        // Comes after the request itself and for every action taken off the queue, including those
        // that RunOneConferenceAction does not support.
        task.UpdateConferenceStatusRequestList(*action);
    }
}

void IClientIvpManager::RunConfConferenceAction(IClientTask& task) {
    while (const auto action = task.DequeueConfConferenceAction()) {
        // Any other kind has already left the queue at this point, so it is discarded without a
        // log entry.
        if (action->action != Task::SEND_CONF_CONF_LINK) continue;
        dataEndpoint_->SendConfConfLinkRequest(task.GetDataConnectionToken(), action->linkKey, action->ifbDimLevel,
                                               action->confRequest);
    }
}

// Reports the task as online, together with its input and output counts and a client type derived
// from its connection type.
void IClientIvpManager::UpdateOnlineStatus(const IClientTask& task) {
    using enum Presence::clienttype_t;
    // Indexed by the numeric connection type, so the order of the entries has to follow that
    // enumeration. Type 1 gives User, 2 gives FourWire, 4 gives Meridax and 5 gives Generic; 0, 3
    // and 6 share TamborilGeneric.
    constexpr std::array kClientTypeByConnectionType{TamborilGeneric, User,    FourWire,       TamborilGeneric,
                                                     Meridax,         Generic, TamborilGeneric};

    int inputs = 0;
    int outputs = 0;
    task.GetInputOutputCounts(inputs, outputs);
    BRIDGE_LOG(8, "UpdateOnlineStatus() taskId=" << task.GetTaskId() << " inputs=" << inputs << " Outputs=" << outputs);

    // As an unsigned number a negative type turns into a very large one, so the single comparison
    // below refuses both -1 and 7 before the table is read.
    const auto type = static_cast<std::size_t>(task.GetConnectionType());
    if (type >= kClientTypeByConnectionType.size()) {
        BRIDGE_LOG(4, "UpdateOnlineStatus() ILLEGAL connection type, type=" << task.GetConnectionType());
        // No status is sent in this case, so the endpoint is told neither the counts nor that the
        // task is online.
        return;
    }
    dataEndpoint_->SetStatus(task.GetDataConnectionToken(), kClientTypeByConnectionType[type],
                             static_cast<int>(Presence::clientstatus_t::Online), inputs, outputs);
}

// Sends the name that the task holds at this moment. It takes no name of its own, so a new one has
// to be stored in the task beforehand.
void IClientIvpManager::SetDisplayName(const IClientTask& task) {
    const auto name = task.GetDisplayName();
    BRIDGE_LOG(16, "SetDisplayName() taskId=" << task.GetTaskId() << ", displayname = " << name);
    dataEndpoint_->SetDisplayName(task.GetDataConnectionToken(), name);
}

void IClientIvpManager::UpdateStationDisplayName(int connectionId, const std::string& name) {
    const auto task = calls_->GetTaskById(connectionId);
    if (!task) {
        BRIDGE_LOG(4, "UpdateStationDisplayName() connection id UNKNOWN, connectionId =" << connectionId);
        return;
    }
    // Stored first because SetDisplayName below reads the name back from the task. It is kept even
    // when the presence manager does not know the participant.
    task->SetDisplayName(name);
    auto& presence = *IClient::Manager::Instance();
    // Presence and endpoint hear of the name only if the participant is known and its name
    // differs. Setting the same name again therefore sends nothing.
    if (const auto own = presence.GetParticipant(task->GetKey()); own && own->GetDisplayName() != name) {
        presence.SetParticipantDisplayName(task->GetKey(), name);
        SetDisplayName(*task);
    }
}
