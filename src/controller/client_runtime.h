#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class IClientIvpManager;

/// Assembles the process's client from its layers, and owns its threads. One for the process, used by one thread.
class ClientRuntime {
public:
    /// Opens the log and the settings in `configPath`, and the UDP socket. No thread of the client runs yet.
    explicit ClientRuntime(const std::string& configPath);

    /// Hangs up what is left, waiting a second at the most for that to go out; then ends every thread and saves the
    /// settings.
    ~ClientRuntime();

    /// Starts the task loop, which starts the IVP thread, and the action runner, which calls `runActions` twice a
    /// second.
    void Start(std::function<void()> runActions);

private:
    void AwaitHangUps(std::chrono::steady_clock::time_point deadline) const;

    std::unique_ptr<IClientIvpManager> ivpManager_;
    std::thread mainThread_;
    std::jthread actionRunner_;
};
