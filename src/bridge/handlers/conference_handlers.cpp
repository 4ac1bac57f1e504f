// IClientIvpDataEndpoint: conferences, their members, their programs and their signals.

#include "bridge/handlers/data_endpoint.h"
#include "bridge/presence/manager.h"
#include "client/events/connection_bus_events.h"
#include "client/task/client_task.h"

using Presence::confrequest_t;
using Presence::NumberOf;

namespace {

// Bits of the event word that OnReceiveConferenceEvents reads. The value 2 means talk on and
// control off, and 3 means both on.
constexpr unsigned kControlEvent = 1 << 0;
constexpr unsigned kTalkEvent = 1 << 1;
// Goes to the model beside the event word, because the conference message brings no mask of its
// own.
constexpr unsigned kEveryEvent = 0xFFFFFFFF;

IClient::Manager& Model() {
    // The instance is used without a test, so the model must exist for as long as messages can
    // arrive.
    return *IClient::Manager::Instance();
}

/// Leaving, or one of the three ways to join.
bool IsMembership(confrequest_t request) {
    // Relies on Listen having the highest number of the four. Whoever adds a request above it must
    // change this test, or both membership handlers will refuse the new value.
    return NumberOf(request) <= NumberOf(confrequest_t::Listen);
}

// Signals and leaving use the default status of 0; a successful join passes the status that the
// server sent.
void PostLinkEvent(eIVPSubclass command, const IClientTask& task, const Presence::ParticipantConfLinkKey& link,
                   unsigned status = 0) {
    PostBusEvent(CConferenceConnectionEvent{command, task.GetTaskId(), link, status});
}

}  // namespace

void IClientIvpDataEndpoint::OnReceiveConf(DataToken token, const Presence::ConferenceKey& key,
                                           Presence::permission_t permission, const std::string& name,
                                           const std::string& /*keyName*/, int index, int count) {
    const auto task = TaskOf(token, 2, "OnReceiveConferenceConfigUpdate");
    if (!task) return;
    BRIDGE_LOG(16, "OnReceiveConferenceConfigUpdate() connection token=" << token << "," << key << ", confName=" << name
                                                                         << ", permission=" << NumberOf(permission));
    BRIDGE_LOG(32, "AppendConference()" << key << ", confName=" << name);
    // The model comes first: if it refuses the conference, no event is posted, and the application
    // does not hear of a conference that the model lacks.
    if (!Model().AppendConference(key, name)) {
        BRIDGE_LOG_THROTTLED(2,
                             "OnReceiveConferenceConfigUpdate() could not AppendConference()" << key << ", " << name);
        return;
    }

    // The link pairs the call's own user with the conference. The permission travels as the
    // event's number, which the forwarder hands on with the name, index and count.
    CConferenceConfigEvent event{
        eIVPSubclass::ConferenceUpdated, task->GetTaskId(), {task->GetKey(), key}, NumberOf(permission)};
    event.name = name;
    event.index = index;
    event.count = count;
    PostBusEvent(std::move(event));
}

void IClientIvpDataEndpoint::OnReceiveConfRemove(DataToken token, const Presence::ConferenceKey& key) {
    const auto task = TaskOf(token, 2, "OnReceiveConferenceConfigRemove");
    if (!task) return;
    BRIDGE_LOG(16, "OnReceiveConferenceConfigRemove() connection token=" << token << ", confId=" << key);
    Model().DeleteConference(key, true);
    // Posted whatever DeleteConference did, so the application is told of the removal in any case.
    PostBusEvent(CConferenceConfigEvent{eIVPSubclass::ConferenceRemoved, task->GetTaskId(), {task->GetKey(), key}, 0});
}

void IClientIvpDataEndpoint::OnReceiveConfLink(DataToken token,
                                               const CVsMsgConferenceLinkList::CVsConferenceLinkItem& item) {
    const auto task = FindTask(token);
    if (!task) {
        BRIDGE_LOG(4, "OnReceiveConferenceLinkUpdate() connection token UNKNOWN - token=" << token);
        return;
    }
    BRIDGE_LOG(16, "OnReceiveConferenceLinkUpdate() connection token=" << token << item);

    // A message without a request counts as 0, which means unlink.
    if (item.confRequest.value_or(0) == 0) {
        BRIDGE_LOG(32, "OnReceiveConferenceLinkUpdate() UnlinkConferences:" << item);
        Model().UnlinkConferences(item.key);
        PostBusEvent(CConferenceConnectionEvent{eIVPSubclass::ConferencesUnlinked, task->GetTaskId(), item.key});
    } else if (Model().LinkConferences(item.key, static_cast<int>(item.ifbDimLevel))) {
        // Posted only once the model holds the link. If linking fails, the request goes to the
        // incomplete links together with the call's id and the kind of event.
        PostBusEvent(CConferenceConnectionEvent{eIVPSubclass::ConferencesLinked, task->GetTaskId(), item.key});
    } else if (!Model().AddToIncompleteConfConfLink(task->GetTaskId(), eIVPSubclass::ConferencesLinked, item)) {
        // Both ends exist, yet they cannot be linked. Only this thread changes the model, so trying again is no use.
        BRIDGE_LOG_THROTTLED(2, "OnReceiveConferenceLinkUpdate() the collection is closed, dropping" << item);
    }
}

void IClientIvpDataEndpoint::OnReceiveConfUpdate(DataToken token, const Presence::ConferenceKey& key, unsigned status) {
    const auto task = TaskOf(token, 4, "OnReceiveConferenceStatusUpdate", ",", key, ", permission=", status);
    if (!task) return;
    BRIDGE_LOG(16, "OnReceiveConferenceStatusUpdate()" << key << ", permission=" << status);
    // The task takes the status only while its call is in progress. The model below is changed
    // whatever state the call is in.
    if (task->GetTaskStatus() == IClientTask::TaskStatus_CallInProgress)
        task->UpdateConferenceStatus(key, static_cast<int>(status));

    // This message speaks of the call's own user, hence the task's key. Other members arrive
    // through OnReceiveConfParticipant.
    const Presence::ParticipantConfLinkKey link{task->GetKey(), key};
    const auto request = static_cast<confrequest_t>(status);
    const auto command = ConferenceCommandFor(status);
    if (!IsMembership(request)) {
        BRIDGE_LOG(4, "OnReceiveConferenceStatusUpdate() permission UNKNOWN, perm=" << status << "," << link);
    } else if (request == confrequest_t::Leave) {
        // The event depends on the model's answer, so a leave that the model does not accept stays
        // silent.
        if (Model().LeaveConference(link)) PostLinkEvent(command, *task, link);
    } else if (const auto joined = Model().JoinConference(link, request); !joined) {
        // The join could not be made yet. It is kept with its call, command and request among the
        // incomplete links, and no event is posted now.
        Model().AddToIncompletePartConfLink(task->GetTaskId(), command, request, link);
    } else if (!joined->GetParticipant() || !joined->GetConference()) {
        // A link that lacks either end is not announced, since an event for it would name
        // something the model cannot supply.
        BRIDGE_LOG(4, "OnReceiveConferenceStatusUpdate() race condition avoided, partial conference already exists");
    } else {
        PostLinkEvent(command, *task, link, status);
    }
}

void IClientIvpDataEndpoint::OnReceiveConfParticipant(DataToken token, CDataConnection::ConfParticipantType /*type*/,
                                                      const Presence::ParticipantConfLinkKey& link,
                                                      confrequest_t request, const std::string& name) {
    const auto task = TaskOf(token, 2, "OnReceiveConfParticipant");
    if (!task) return;
    BRIDGE_LOG(16, "OnReceiveConfParticipant()" << link << " participantName:" << name);
    // Tested before the model is touched, so an unknown request neither joins nor leaves anything.
    if (!IsMembership(request)) {
        BRIDGE_LOG(4, "OnReceiveConfParticipant() status UNKNOWN, status=" << NumberOf(request) << "," << link);
        return;
    }

    const auto command = ConferenceCommandFor(NumberOf(request));
    if (request == confrequest_t::Leave) {
        if (!Model().LeaveConference(link)) return;
        BRIDGE_LOG(16, "ModifyConference EVENT ICConfParticipantUpdate:" << name << link.conference);
    } else if (Model().JoinConference(link, request)) {
        BRIDGE_LOG(16, "ModifyConference EVENT ICConfParticipantUpdate:" << name << link.conference << " subclass = "
                                                                         << static_cast<int>(command));
    } else {
        // Returns without an event, because the member is not in the conference as far as the
        // model knows.
        Model().AddToIncompletePartConfLink(task->GetTaskId(), command, request, link);
        return;
    }

    // The request goes into the second number and the first stays 0, as ForwardMembership reads
    // the second for participant updates.
    CConferenceConnectionEvent event{command, task->GetTaskId(), link, 0, NumberOf(request)};
    // Both flags must be set here: ForwardMembership looks at the status flag first and would
    // otherwise report a change of status.
    event.isStatusUpdate = false;
    event.isParticipantUpdate = true;
    PostBusEvent(event);
}

void IClientIvpDataEndpoint::OnReceiveConfCall(DataToken token, const Presence::ParticipantConfLinkKey& link,
                                               unsigned calling) {
    const auto task = TaskOf(token, 4, "OnReceiveConferenceCall");
    if (!task) return;
    BRIDGE_LOG(16, "OnReceiveConferenceCall()" << link << ", callSet=" << calling);
    // Only the value 1 means that the call signal is on; 0, 2 or anything else switches it off.
    // The event below uses the same test, so the model and the application agree.
    if (!Model().IncomingCallFromParticipant(link, calling == 1)) return;
    PostLinkEvent(calling == 1 ? eIVPSubclass::CallSignalOn : eIVPSubclass::CallSignalOff, *task, link);
}

void IClientIvpDataEndpoint::OnReceiveConfRMK(DataToken token, const Presence::ParticipantConfLinkKey& link) {
    const auto task = TaskOf(token, 4, "OnReceiveConferenceRMK");
    if (!task) return;
    BRIDGE_LOG(16, "OnReceiveConferenceRMK()" << link);
    // There is no message for an end of this signal, so a single event is posted when the model
    // accepts it.
    if (Model().IncomingRMKFromParticipant(link)) PostLinkEvent(eIVPSubclass::Rmk, *task, link);
}

void IClientIvpDataEndpoint::OnReceiveConferenceEvents(DataToken token, const Presence::ParticipantConfLinkKey& link,
                                                       unsigned events) {
    const auto task = TaskOf(token, 4, "OnReceiveConferenceEvents");
    if (!task) return;
    BRIDGE_LOG(16,
               "OnReceiveConferenceEvents() token=" << token << ", key=" << link << ", events=" << std::hex << events);
    // If the model does not accept the word, neither of the two events below is posted.
    if (!Model().IncomingEventsFromParticipant(link, events, kEveryEvent)) return;
    // One message gives two events, talk and then control, even when just one of the bits has
    // changed. The value 2 posts TalkEventOn and then ControlEventOff.
    PostLinkEvent((events & kTalkEvent) != 0 ? eIVPSubclass::TalkEventOn : eIVPSubclass::TalkEventOff, *task, link);
    PostLinkEvent((events & kControlEvent) != 0 ? eIVPSubclass::ControlEventOn : eIVPSubclass::ControlEventOff, *task,
                  link);
}
