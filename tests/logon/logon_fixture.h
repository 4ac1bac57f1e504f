#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "client/settings/client_config.h"
#include "client/task/client_task.h"
#include "foundation/settings/config.h"
#include "logon/login_client.h"
#include "support/log_capture.h"
#include "support/scoped_singleton.h"
#include "support/wait.h"

/// A log-on client over default settings, with every log level on.
class Logon : public testing::Test {
protected:
    static constexpr std::uint16_t kCallNumber = 77;

    Logon() { config->SetConfig(std::make_shared<FCConfig>("", "Settings")); }

    void TearDown() override { EXPECT_FALSE(log.Contains("secret")); }

    /// Asks for the log-on of `profile` on a new task.
    bool Start() {
        task = std::make_shared<IClientTask>(profile);
        task->SetTaskStatus(IClientTask::TaskStatus_ToBeAuthenticated);
        return client.SendAuthenticationRequest(kCallNumber, task);
    }

    /// The code that the log-on ends with, after checking that the status goes with it.
    int Outcome() {
        EXPECT_TRUE(WaitUntil([this] { return !client.IsThreadRunning(); }));
        const int code = task->GetOpResult();
        EXPECT_EQ(task->GetTaskStatus(), code == 130 || code == 134 ? IClientTask::TaskStatus_Authenticated
                                                                    : IClientTask::TaskStatus_AuthenticationFailed);
        return code;
    }

    int LogOn() {
        Start();
        return Outcome();
    }

    LogCapture log;
    ScopedSingleton<IClientConfig> config;
    ConnectionProfile profile{.userName = "OPS1", .password = "secret", .loginServerAddress = "127.0.0.1"};
    std::shared_ptr<IClientTask> task;
    /// Starts the client's log-on threads.
    LoginThreadStarter startThread = StartLoginThread;
    IClientLoginClient client{"2.8.0.1", [this](LoginThreadBody body) { return startThread(std::move(body)); }};
};
