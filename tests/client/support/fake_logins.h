#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "client/ports/login_client.h"

/// Log-on clients without threads or a network: each log-on runs until the test gives its result.
/// Any thread. Must outlive the manager.
class FakeLogins {
public:
    LoginClientFactory Factory();

    /// Ends the connection's running log-on with a LoginResultCode. False when none runs.
    bool Finish(int connectionId, int result = LoginResultCode_Passed);

    /// How many log-ons the connection has started.
    int Attempts(int connectionId) const;

    /// The task of the connection's running log-on, or null.
    std::shared_ptr<IClientTask> RunningTask(int connectionId) const;

private:
    class Client;

    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<IClientTask>> running_;
    std::map<int, int> attempts_;
};
