/*
 * Checks which tasks the log-on client refuses, which status and code it leaves on them, and how
 * it hands a log-on to a delegate. A test fills in `profile`, has the fixture start the client on
 * a new task, and reads the task once the log-on thread has ended. The delegate's `answer` runs
 * inside the log-on, so it must be set before the start. Passwords, keys and tokens contain
 * "secret" because the fixture fails a test whose log holds that word.
 */
#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "logon_fixture.h"

namespace {

struct Delegate : IClientLoginDelegate {
    bool IsBusy() override { return false; }
    void Abort() override { ++aborts; }
    int SendAuthenticationRequest(const std::string& server, int port, const std::string& user,
                                  const std::string& password, int type, std::chrono::seconds timeout,
                                  std::string& token) override {
        // Joins the arguments in order, so that one string comparison checks them together.
        request = server + " " + std::to_string(port) + " " + user + " " + password + " " + std::to_string(type) + " " +
                  std::to_string(timeout.count());
        token = "secret-token";
        return answer();
    }

    std::function<int()> answer;
    std::string request;
    // Atomic because the test's thread cancels while `answer` polls the count on the log-on
    // thread.
    std::atomic<int> aborts = 0;
};

class DelegatedLogon : public Logon {
protected:
    DelegatedLogon() { profile.loginDelegate = delegate; }

    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(Logon, RefusesATaskWithoutServerOrUserAndForgetsItsPassword) {
    profile.userName = "";
    EXPECT_FALSE(Start());
    EXPECT_EQ(Outcome(), 143);
    EXPECT_EQ(task->GetProfile().password, "");

    // The user name is still empty, so 142 also shows that a missing server is reported ahead of a
    // missing user.
    profile.loginServerAddress = "";
    EXPECT_EQ(LogOn(), 142);
    EXPECT_EQ(task->GetProfile().password, "");
}

TEST_F(Logon, RefusesATaskThatIsNotWaitingForIt) {
    // Made without Start, which would have marked the task as due for authentication. This refusal
    // leaves the password in place.
    task = std::make_shared<IClientTask>(profile);
    EXPECT_FALSE(client.SendAuthenticationRequest(1, task));
    EXPECT_EQ(Outcome(), 145);
    EXPECT_EQ(task->GetProfile().password, "secret");
}

TEST_F(Logon, PassesTypesThatHaveNoProcedure) {
    profile.connectionType = IClientCommandIF::ConnectionType_IpInterface;
    EXPECT_EQ(LogOn(), 130);
    profile.connectionType = IClientCommandIF::ConnectionType_GenericNoAuth;
    EXPECT_EQ(LogOn(), 134);
    EXPECT_EQ(task->GetProfile().srcCallNumber, kCallNumber);
}

TEST_F(Logon, FailsAnAttemptWhoseThreadCannotStartAndLogsOnAtTheNext) {
    profile.connectionType = IClientCommandIF::ConnectionType_IpInterface;
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"no thread", [] { throw std::system_error{std::make_error_code(std::errc::resource_unavailable_try_again)}; }},
        {"no memory", [] { throw std::bad_alloc{}; }},
    };
    for (const auto& [name, fail] : failures) {
        SCOPED_TRACE(name);
        // The client's starter calls through `startThread`, so this takes effect at the next
        // Start. `fail` throws, and the return only satisfies the signature.
        startThread = [&fail](LoginThreadBody) -> std::jthread {
            fail();
            return {};
        };
        log.Clear();
        EXPECT_FALSE(Start());
        EXPECT_FALSE(client.IsThreadRunning());
        EXPECT_EQ(Outcome(), 136);
        EXPECT_EQ(log.Count("SendAuthenticationRequest() FAILED to spawn login thread!"), 1);

        startThread = StartLoginThread;
        EXPECT_EQ(LogOn(), 130);
    }
}

TEST_F(DelegatedLogon, GivesTheTaskItsKeysAndStoresTheEncryptionThatTheDelegateChose) {
    profile.connectionType = IClientCommandIF::ConnectionType_User;
    profile.loginServerPort = 8443;
    config->SetValue("Connection", "defaultInitialHexKey", "secret-key");

    for (const auto& [chosen, stored] : {std::pair{1, EncryptionMode::Enabled}, {7, EncryptionMode::Disabled}}) {
        // The delegate sets the mode on the running task, and the client then stores it in the
        // settings: 1 becomes Enabled, 7 Disabled.
        delegate->answer = [this, mode = chosen] {
            task->SetEncryptionMode(mode);
            return 130;
        };
        EXPECT_EQ(LogOn(), 130);
        EXPECT_EQ(config->GetEncryption(), stored);
    }
    EXPECT_EQ(delegate->request, "127.0.0.1 8443 OPS1 secret 1 20");
    EXPECT_EQ(task->GetProfile().initialHexKey, "secret-key");
    EXPECT_EQ(task->GetProfile().authenticationHexKey, "secret-token");
}

TEST_F(DelegatedLogon, FailsWithTheDelegatesCodeOrOnAnException) {
    // Outcome cannot be used here, since it expects an authenticated task for 134. Coming from a
    // delegate, 134 is a failure, and the token that the delegate filled in is dropped.
    for (const int code : {0, 134, 1032}) {
        delegate->answer = [code] { return code; };
        Start();
        ASSERT_TRUE(WaitUntil([this] { return !client.IsThreadRunning(); }));
        EXPECT_EQ(task->GetTaskStatus(), IClientTask::TaskStatus_AuthenticationFailed);
        EXPECT_EQ(task->GetOpResult(), code);
        EXPECT_EQ(task->GetProfile().authenticationHexKey, "");
    }

    delegate->answer = []() -> int { throw std::runtime_error{"secret"}; };
    EXPECT_EQ(LogOn(), 135);
}

TEST_F(DelegatedLogon, RunsOneAtATimeKeepsItsTaskAliveAndCanBeCancelled) {
    // It misses the first abort, as one that had not begun yet would.
    delegate->answer = [this] { return WaitUntil([this] { return delegate->aborts > 1; }) ? 159 : 130; };
    ASSERT_TRUE(Start());
    EXPECT_FALSE(client.SendAuthenticationRequest(1, task));
    EXPECT_EQ(task->GetTaskStatus(), IClientTask::TaskStatus_Authenticating);
    EXPECT_EQ(task->GetOpResult(), 129);

    // Gives up the test's own reference. The lock succeeds only if the client still holds the
    // task.
    const std::weak_ptr<IClientTask> abandoned = std::exchange(task, nullptr);
    task = abandoned.lock();
    ASSERT_TRUE(task);

    // One abort is not enough, so Cancel has to repeat it until the thread ends. The delegate
    // returns 130 instead of 159 if the second never comes.
    client.Cancel();
    EXPECT_FALSE(client.IsThreadRunning());
    EXPECT_EQ(Outcome(), 159);
}

}  // namespace
