#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "client/ports/login_client.h"

struct ConnectionProfile;

/// What a log-on thread runs. The token is asked to stop when the log-on is cancelled.
using LoginThreadBody = std::function<void(std::stop_token)>;

/// Starts the thread of a log-on. Throws as std::jthread does: std::system_error when the system has no thread to give,
/// std::bad_alloc when there is no memory for its state.
using LoginThreadStarter = std::function<std::jthread(LoginThreadBody body)>;

/// The system's way of starting a log-on thread.
std::jthread StartLoginThread(LoginThreadBody body);

/// Logs one connection on, one attempt at a time, each on a thread of its own: through the connection's delegate if it
/// has one, else at the matrix or at the SOAP log-on service, as its type says.
class IClientLoginClient final : public LoginClient {
public:
    /// `versionText` is the client's version, as the log-on service is told it. A log-on whose thread `start` cannot
    /// start fails.
    explicit IClientLoginClient(std::string versionText, LoginThreadStarter start = StartLoginThread);
    ~IClientLoginClient() override;

    bool SendAuthenticationRequest(std::uint16_t srcCallNumber, const std::shared_ptr<IClientTask>& task) override;
    bool IsThreadRunning() const override { return threadRunning_; }
    void Cancel() override;

    /// False, with the task failed, unless it is waiting for its log-on and names a server and a user.
    static bool ValidateAuthenticationParams(IClientTask& task);

private:
    /// `profile` is the task's as the request found it.
    void LoginThreadProcessing(IClientTask& task, const ConnectionProfile& profile, const std::stop_token& stop);

    const std::string versionText_;
    const LoginThreadStarter startThread_;

    std::mutex busyLock_;  // Guards what follows. threadRunning_ changes under it, and is read without.
    std::condition_variable ended_;
    std::atomic<bool> threadRunning_ = false;
    std::shared_ptr<IClientLoginDelegate> delegate_;  // Of the running log-on, if it has one.
    std::jthread thread_;
};

/// What the client manager makes its log-on clients with: a LoginClientFactory.
std::unique_ptr<LoginClient> CreateLoginClient();
