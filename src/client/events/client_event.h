#pragma once

#include <cstdint>
#include <utility>

/// What a client event says. The JavaScript host sees these numbers, so they never change.
enum class ClientEventType : int {
    PresenceServerOnLine = 0,
    DataConnectionStatus = 1,
    ContactStatusUpdate = 2,
    ReceivedInvite = 3,
    NewConferenceItem = 5,
    RemoveConferenceItem = 6,
    NewContactGroupItem = 7,
    NewContactItem = 8,
    ConfStatusUpdate = 9,
    ConfParticipantUpdate = 10,
    ConfSignal = 11,
    ReceivedChatMsg = 12,
    OnAuthenticate = 13,
    MdxText = 16,
    MdxIndicator = 17,
    MdxAudioMute = 19,
    MdxCall = 20,
    MdxAuthenticationFailed = 22,
    MdxNetworkType = 23,
    SipDialOut = 24,
    SipDisconnectOutboundCall = 25,
    SipDialInfoOutboundCall = 26,
    SipIncomingCallReply = 27,
    SessionDisconnectionRequest = 29,
    MatrixVersionRequest = 30,
    External = 4096,  ///< Built by the controller: see ICCtrlEvExternal.
};

/// Something that the client has to tell the application. Events are plain values; client_events.h lists them.
struct IClientEvent {
    IClientEvent(ClientEventType code, int connection) : type{code}, connectionId{connection} {}
    virtual ~IClientEvent() = default;

    /// This event as an `Event`, or null if it is of another kind.
    template <class Event>
    [[nodiscard]] const Event* As() const {
        return dynamic_cast<const Event*>(this);
    }

    ClientEventType type;
    int connectionId;  ///< The id of the connection's task.

protected:
    // Only whole events are copied.
    IClientEvent(const IClientEvent&) = default;
    IClientEvent& operator=(const IClientEvent&) = default;
};

/// An event of one connection.
struct IClientCnctEvent : IClientEvent {
    using IClientEvent::IClientEvent;
};

/// An event about one conference.
struct IClientConferenceEvent : IClientCnctEvent {
    IClientConferenceEvent(ClientEventType code, int connection, std::uint32_t conference)
        : IClientCnctEvent{code, connection}, conferenceId{conference} {}

    std::uint32_t conferenceId;
};

/// The base of the events that the controller builds itself and tells apart by `subType`.
struct ICCtrlEvExternal : IClientCnctEvent {
    ICCtrlEvExternal(int connection, int kind)
        : IClientCnctEvent{ClientEventType::External, connection}, subType{kind} {}

    int subType;
};

/// A connection event with the fields of `Payload`: `ICDataConnectionStatus{connectionId, {.ready = true}}`.
template <ClientEventType Type, class Payload>
struct ConnectionEventOf final : IClientCnctEvent, Payload {
    static constexpr ClientEventType kType = Type;

    explicit ConnectionEventOf(int connection, Payload payload = {})
        : IClientCnctEvent{Type, connection}, Payload{std::move(payload)} {}
};

/// A conference event with the fields of `Payload`: `ICConfStatusUpdate{connectionId, conferenceId, {.status = 2}}`.
template <ClientEventType Type, class Payload>
struct ConferenceEventOf final : IClientConferenceEvent, Payload {
    static constexpr ClientEventType kType = Type;

    ConferenceEventOf(int connection, std::uint32_t conference, Payload payload = {})
        : IClientConferenceEvent{Type, connection, conference}, Payload{std::move(payload)} {}
};

/// Receives the client's events, one at a time, on the event thread of CLASS_IP.
class IClientEventHandler {
public:
    virtual ~IClientEventHandler() = default;

    /// The event is valid only during the call. Return promptly: the next event waits.
    virtual void OnEvent(const IClientEvent& event) = 0;
};
