#pragma once

#include <memory>
#include <utility>

class CallList;
class fcEvent;
class IClientCommandIF;
struct CConferenceConnectionEvent;
struct fcEventConnectionIVP;

/// The client's one handler on the bus: turns connection events into client events and hands them to the client core.
/// Runs on the event thread of CLASS_IP.
class IvpCommandForwarder {
public:
    IvpCommandForwarder(IClientCommandIF& commands, std::shared_ptr<const CallList> calls)
        : commands_(commands), calls_(std::move(calls)) {}

    /// The bus's callback; `context` is the forwarder.
    static void OnConnectionEvent(const std::shared_ptr<void>& context, const fcEvent& event);

private:
    void Forward(const fcEventConnectionIVP& event) const;
    void ForwardConferenceEvent(const CConferenceConnectionEvent& event) const;
    void ForwardMembership(const CConferenceConnectionEvent& event) const;

    IClientCommandIF& commands_;
    const std::shared_ptr<const CallList> calls_;
};
