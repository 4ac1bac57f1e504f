/*
 * Stands in for log-on clients by keeping each started log-on in running_ until a result is given.
 * The factory's clients share the owner's maps and find their own log-on by connection id. Finish
 * and Cancel both end it through the same path.
 */
#include "client/support/fake_logins.h"

#include "client/task/client_task.h"

class FakeLogins::Client final : public LoginClient {
public:
    explicit Client(FakeLogins& owner) : owner_(owner) {}

    bool SendAuthenticationRequest(std::uint16_t /*srcCallNumber*/, const std::shared_ptr<IClientTask>& task) override {
        connectionId_ = task->GetTaskId();
        // Set before the task is listed in running_: Finish needs that entry, so its result cannot
        // be overwritten by Authenticating.
        task->SetTaskStatus(IClientTask::TaskStatus_Authenticating, LoginResultCode_Started);
        const std::lock_guard lock{owner_.mutex_};
        owner_.running_[connectionId_] = task;
        ++owner_.attempts_[connectionId_];
        return true;
    }

    bool IsThreadRunning() const override { return owner_.RunningTask(connectionId_) != nullptr; }
    void Cancel() override { owner_.Finish(connectionId_, LoginResultCode_NoAnswer); }

private:
    FakeLogins& owner_;
    std::atomic<int> connectionId_ = IClientCommandIF::kNoConnection;
};

LoginClientFactory FakeLogins::Factory() {
    return [this] { return std::make_unique<Client>(*this); };
}

bool FakeLogins::Finish(int connectionId, int result) {
    const std::lock_guard lock{mutex_};
    // Taking the entry out lets only one result through: a later Finish or Cancel finds nothing
    // and leaves the task's status alone.
    const auto login = running_.extract(connectionId);
    if (login.empty()) return false;
    const bool passed = result == LoginResultCode_Passed;
    return login.mapped()->SetTaskStatus(
        passed ? IClientTask::TaskStatus_Authenticated : IClientTask::TaskStatus_AuthenticationFailed, result);
}

int FakeLogins::Attempts(int connectionId) const {
    const std::lock_guard lock{mutex_};
    return attempts_.contains(connectionId) ? attempts_.at(connectionId) : 0;
}

std::shared_ptr<IClientTask> FakeLogins::RunningTask(int connectionId) const {
    const std::lock_guard lock{mutex_};
    return running_.contains(connectionId) ? running_.at(connectionId) : nullptr;
}
