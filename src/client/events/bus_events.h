#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "client/events/client_event.h"
#include "foundation/events/event.h"
#include "foundation/events/event_manager.h"
#include "presence/types/keys.h"

// The events that cross threads on the bus's CLASS_IP. Any thread posts them, with PostBusEvent or PostClientEvent.

/// What a bus event reports or a command asks for.
enum class eIVPSubclass : int {
    DataConnected = 0,  ///< As a command: a new connection.
    Disconnected = 1,
    Authenticated = 4,
    ConferenceUpdated = 5,
    ConferenceRemoved = 6,
    JoinedToListen = 7,
    JoinedToMonitor = 8,
    JoinedToTalkAndListen = 9,
    LeftConference = 10,
    CallSignalOn = 11,
    CallSignalOff = 12,
    Rmk = 13,
    ParticipantStatus = 15,
    ConferencesLinked = 17,
    ConferencesUnlinked = 18,
    VoiceDetected = 19,
    SilenceDetected = 20,
    ConnectionDestroyed = 23,
    AuthenticateByApplication = 24,
    Unset = 30,  ///< No event carries it.
    KeepAliveMissed = 31,
    KeepAliveRecovered = 32,
    DisplayNameChanged = 33,
    ConfigRoleUpdated = 34,
    RawData = 36,
    TalkEventOn = 37,
    TalkEventOff = 38,
    ControlEventOn = 39,
    ControlEventOff = 40,
    WrappedClientEvent = 42,
};

/// The command that stands for a conference request or permission; LeftConference for any but 1, 2 and 3.
eIVPSubclass ConferenceCommandFor(std::int64_t request);

class fcEventIP : public fcEvent {
public:
    /// Only connectionCommand has a handler.
    enum eIpEventId : int {
        icApiCommand,
        ivpCommand,
        connectionCommand,
        appConferenceEvent,
        ipUpdateServerUp,
        ipAuthenticateResult,
        rfpDataMsg,
    };

    explicit fcEventIP(eIpEventId key, int id = 0) : fcEvent{CLASS_IP, id}, key_{key} {}

    static const char* getDescriptiveKey(eIpEventId key);

    int getKey() const override { return key_; }

    /// A plain fcEventIP: the fields of derived classes are not copied.
    std::unique_ptr<fcEvent> Clone() const override;

private:
    eIpEventId key_;
};

/// Something happened on a connection. The subclass implies the derived class, if any: see connection_bus_events.h.
struct fcEventConnectionIVP : fcEventIP {
    fcEventConnectionIVP(eIVPSubclass what, int connection, int id = 0)
        : fcEventIP{connectionCommand, id}, subclass{what}, connectionId{connection} {}

    eIVPSubclass subclass;
    int connectionId;
};

/// Announces a command. Its id is the connection id.
struct fcEventCommandIVP : fcEventIP {
    fcEventCommandIVP(eIVPSubclass what, int connection) : fcEventIP{ivpCommand, connection}, command{what} {}

    eIVPSubclass command;
};

struct CNewConnectionEvent final : fcEventCommandIVP {
    CNewConnectionEvent(int connection, std::string user)
        : fcEventCommandIVP{eIVPSubclass::DataConnected, connection}, userName(std::move(user)) {}

    std::string userName;
};

struct CConferenceCommandEvent final : fcEventCommandIVP {
    CConferenceCommandEvent(eIVPSubclass what, int connection, Presence::ParticipantConfLinkKey key)
        : fcEventCommandIVP{what, connection}, link{key} {}

    Presence::ParticipantConfLinkKey link;
};

/// What every event of subclass WrappedClientEvent is.
struct WrappedClientEvent : fcEventConnectionIVP {
    explicit WrappedClientEvent(int connection) : fcEventConnectionIVP{eIVPSubclass::WrappedClientEvent, connection} {}

    [[nodiscard]] virtual const IClientEvent& GetClientEvent() const = 0;
};

/// Carries a whole client event to the event thread.
template <class T>
class CIClientEventWrapperEvent final : public WrappedClientEvent {
public:
    explicit CIClientEventWrapperEvent(T event) : WrappedClientEvent{event.connectionId}, event_{std::move(event)} {}

    [[nodiscard]] const IClientEvent& GetClientEvent() const override { return event_; }

private:
    T event_;
};

/// Returns at once. A full queue drops the event.
template <class Event>
void PostBusEvent(Event event) {
    fcEventManager::Post(std::make_unique<Event>(std::move(event)));
}

/// Has `event` handed to the client's event handlers.
template <class Event>
void PostClientEvent(Event event) {
    PostBusEvent(CIClientEventWrapperEvent<Event>{std::move(event)});
}
