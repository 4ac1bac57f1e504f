#pragma once

#include <cstdint>
#include <memory>

#include "client/events/connection_statistics.h"
#include "client/ports/call_control.h"

class IClientCommandIF;
class IClientTask;

/// The layer that places the calls of the tasks and works off their queues, on the IVP thread.
class IvpSide {
public:
    virtual ~IvpSide() = default;

    // The manager's operations of the same names call these, without the lock of its task lists.

    /// Opens the socket and starts to forward the bus's connection events to the OnEvent of `commands`.
    virtual void Init(IClientCommandIF& commands) = 0;

    /// Starts the IVP thread.
    virtual void Start() = 0;

    /// Removes every audio route.
    virtual void Stop() = 0;

    /// Close the socket, and open it again on the configured port.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void InitializeIvpSocket() = 0;
    /// Must not wait or issue a command: the manager orders these calls with a lock.
    virtual void MuteOutgoingAudio(bool mute) = 0;

    // The manager holds its lock while it calls these: they must not issue a command, nor wait for a thread that may.

    /// A local call number for a call still to be placed; 0 when there is none.
    virtual std::uint16_t GetSrcCallNumberReservation() = 0;

    /// Has the IVP thread do what the task's status and life cycle then ask for: place the call, hang it up, or work
    /// off the other-call, conference and route queues. The task is not handed over again for work that was already
    /// waiting, except when its data connection becomes authenticated.
    virtual void ProcessCallAction(std::shared_ptr<IClientTask> task) = 0;

    /// The same for the conference-link queue. Only called while the data connection is authenticated.
    virtual void ProcessConfConfLinkAction(std::shared_ptr<IClientTask> task) = 0;

    /// The call with that connection token; null for 0 or when there is none.
    virtual std::shared_ptr<CallControl> FindConnection(std::uint64_t ivpToken) = 0;

    /// A snapshot; all zero for an unknown token.
    virtual IClientConnectionStatistics GetStatistics(std::uint16_t dataConnectionToken) = 0;
};
