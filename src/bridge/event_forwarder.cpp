/*
 * Translates connection events from the bus into the events of the client core. The callback drops
 * what is not a connection event, and Forward then chooses by the dynamic type of the event.
 * Conference events go through a second choice by subclass, and membership changes through a third
 * step that looks up the call's task. The forwarder itself keeps no state between events.
 */
#include "bridge/event_forwarder.h"

#include "bridge/calls/call_list.h"
#include "client/command_interface.h"
#include "client/events/client_events.h"
#include "client/events/connection_bus_events.h"
#include "client/task/client_task.h"

void IvpCommandForwarder::OnConnectionEvent(const std::shared_ptr<void>& context, const fcEvent& event) {
    if (const auto* connectionEvent = dynamic_cast<const fcEventConnectionIVP*>(&event)) {
        // The cast from void is unchecked, so the handler must be registered with a forwarder as
        // its context. The shared pointer keeps it alive during the call.
        static_cast<const IvpCommandForwarder*>(context.get())->Forward(*connectionEvent);
    }
}

void IvpCommandForwarder::Forward(const fcEventConnectionIVP& event) const {
    const int id = event.connectionId;
    // A wrapped event already holds a finished client event, which is passed on as it is.
    if (const auto* wrapped = dynamic_cast<const WrappedClientEvent*>(&event)) {
        commands_.OnEvent(wrapped->GetClientEvent());
    } else if (const auto* conference = dynamic_cast<const CConferenceConnectionEvent*>(&event)) {
        ForwardConferenceEvent(*conference);
    } else if (const auto* status = dynamic_cast<const CParticipantEvent*>(&event)) {
        commands_.OnEvent(ICContactStatusUpdate{id,
                                                {status->participant.id, static_cast<int>(status->status),
                                                 status->potentiallyOffline, status->participantAddress}});
    } else if (const auto* online = dynamic_cast<const CAuthenticateConnectionEvent*>(&event)) {
        // The server is announced before the connection is reported ready, so the application
        // knows the server by then.
        commands_.OnEvent(ICPresenceServerOnLine{id, {online->server.id, online->serverAddress}});
        commands_.OnEvent(ICDataConnectionStatus{id, {.ready = true}});
    } else if (const auto* ended = dynamic_cast<const CDisconnectedConnectionEvent*>(&event)) {
        commands_.OnEvent(ICDataConnectionStatus{id, {.ready = false, .disconnectReason = ended->reason}});
    } else if (event.subclass == eIVPSubclass::AuthenticateByApplication) {
        commands_.OnEvent(ICOnAuthenticate{id});
    }
}

void IvpCommandForwarder::ForwardConferenceEvent(const CConferenceConnectionEvent& event) const {
    using enum eIVPSubclass;
    const auto conference = event.GetConference().id;
    const auto signal = [&](ConferenceSignal kind, bool on) {
        commands_.OnEvent(ICConfSignalEvent{event.connectionId, conference, {kind, on}});
    };

    switch (event.subclass) {
        case ConferenceUpdated: {
            // The cast throws std::bad_cast if the event is of another type, so whoever posts
            // ConferenceUpdated must use CConferenceConfigEvent, as OnReceiveConf does.
            const auto& item = dynamic_cast<const CConferenceConfigEvent&>(event);
            return commands_.OnEvent(ICNewConferenceItem{
                event.connectionId,
                {conference, static_cast<int>(item.firstValue), item.name, item.index, item.count}});
        }
        case ConferenceRemoved:
            return commands_.OnEvent(ICRemoveConferenceItem{event.connectionId, {conference}});
        case JoinedToListen:
        case JoinedToMonitor:
        case JoinedToTalkAndListen:
        case LeftConference:
            return ForwardMembership(event);
        case CallSignalOn:
        case CallSignalOff:
            return signal(ConferenceSignal::Call, event.subclass == CallSignalOn);
        case TalkEventOn:
        case TalkEventOff:
            return signal(ConferenceSignal::Talk, event.subclass == TalkEventOn);
        case ControlEventOn:
        case ControlEventOff:
            return signal(ConferenceSignal::Control, event.subclass == ControlEventOn);
        case Rmk:
            // This signal has no counterpart that ends it, so it is reported as on.
            return signal(ConferenceSignal::Rmk, true);
        // Other subclasses, such as ConferencesLinked and ConferencesUnlinked, are not passed on
        // to the application.
        default:
            return;
    }
}

void IvpCommandForwarder::ForwardMembership(const CConferenceConnectionEvent& event) const {
    // The application hears only of the connection's own user.
    const auto task = calls_->GetTaskById(event.connectionId);
    const auto& link = event.participantLink;
    // The task may be gone by the time the event arrives, and the event is then dropped.
    if (!task || event.isConferenceLink || link.participant != task->GetKey()) return;

    // The two kinds carry their number in different fields: a status update in firstValue, a
    // participant update in secondValue. An event with both flags counts as a status update.
    if (event.isStatusUpdate) {
        commands_.OnEvent(ICConfStatusUpdate{event.connectionId, link.conference.id, {event.firstValue}});
    } else if (event.isParticipantUpdate) {
        commands_.OnEvent(
            ICConfParticipantUpdate{event.connectionId,
                                    link.conference.id,
                                    {event.secondValue, link.participant.id, static_cast<int>(event.subclass)}});
    }
}
