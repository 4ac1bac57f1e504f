#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "client/ports/login_delegate.h"

class IClientTask;

/// Logs one connection on, on a thread of its own. The manager keeps one for each task that needs a log-on, and never
/// destroys it with its lock held.
class LoginClient {
public:
    /// Acts as Cancel.
    virtual ~LoginClient() = default;

    /// Starts the log-on of a task in TaskStatus_ToBeAuthenticated and sets TaskStatus_Authenticating. The thread's
    /// last write to the task is TaskStatus_Authenticated or TaskStatus_AuthenticationFailed, with a LoginResultCode.
    ///
    /// False when a log-on is still running, or when this one failed at once, which the task's status then says.
    /// Task loop, with the manager's lock held: it must not wait.
    virtual bool SendAuthenticationRequest(std::uint16_t srcCallNumber, const std::shared_ptr<IClientTask>& task) = 0;

    /// Any thread.
    virtual bool IsThreadRunning() const = 0;

    /// Cuts a running log-on short, which fails it, and returns promptly once its thread uses nothing that it does not
    /// own. Does nothing when idle. Called after the task loop has stopped, without the manager's lock.
    virtual void Cancel() = 0;
};

using LoginClientFactory = std::function<std::unique_ptr<LoginClient>()>;
