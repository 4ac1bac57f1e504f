#include "logon/login_client.h"

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <new>
#include <system_error>
#include <utility>

#include "client/settings/client_config.h"
#include "client/task/client_task.h"
#include "foundation/log.h"
#include "logon/matrix_logon.h"
#include "logon/soap/service_logon.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kDelegateTimeout = 20s;
constexpr auto kAbortInterval = 20ms;

struct Outcome {
    bool passed = false;
    int code = LoginResultCode_SetupFailed;
};

Outcome OutcomeOf(int code) {
    return {code == LoginResultCode_Passed, code};
}

/// OpenSSL writes to its socket without MSG_NOSIGNAL, and a server that hangs up must not end the host.
void BlockSigpipe() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int ProcessDelegatedLogin(IClientTask& task, const ConnectionProfile& profile) {
    const int taskId = task.GetTaskId();
    FC_LOG(16, "Collections", "LoginThreadProcessing() taskId=" << taskId << " Delegating Authentication");
    std::string token;
    const int result = profile.loginDelegate->SendAuthenticationRequest(
        profile.loginServerAddress, profile.loginServerPort, profile.userName, profile.password, profile.connectionType,
        kDelegateTimeout, token);
    if (result != LoginResultCode_Passed) {
        FC_LOG(2, "Collections",
               "LoginThreadProcessing() taskId = " << taskId << " Delegate Failed and error code is " << result);
        return result;
    }

    FC_LOG(16, "Collections", "LoginThreadProcessing() taskId=" << taskId << " Delegate Success token");
    IClientConfig& config = *IClientConfig::Instance();
    task.SetInitialHexKey(config.GetDefaultInitialHexKey());
    task.SetAuthenticationHexKey(token);

    // From the task, not the copy: the delegate sets it while it works.
    const int mode = task.GetProfile().encryptionMode;
    FC_LOG(4, "Collections", "Current encryption config - Raw Mode: " << mode);
    auto encryption = static_cast<EncryptionMode>(mode);
    if (encryption != EncryptionMode::Disabled && encryption != EncryptionMode::Enabled) {
        FC_LOG(2, "Collections", "Invalid encryption mode value: " << mode << ", defaulting to Disabled");
        encryption = EncryptionMode::Disabled;
    }
    config.SetEncryption(encryption);
    return result;
}

Outcome LogOn(IClientTask& task, const ConnectionProfile& profile, const std::string& versionText,
              const std::stop_token& stop) {
    if (profile.loginDelegate) return OutcomeOf(ProcessDelegatedLogin(task, profile));

    switch (profile.connectionType) {
        case IClientCommandIF::ConnectionType_Meridax:
            return OutcomeOf(ProcessMeridaxLogin(task, profile, stop));
        case IClientCommandIF::ConnectionType_User:
            return OutcomeOf(ProcessUserLogin(task, profile, versionText, stop));
        case IClientCommandIF::ConnectionType_KalimarChannel:
            return OutcomeOf(ProcessChannelLogin(task, profile, versionText, stop));
        case IClientCommandIF::ConnectionType_IpInterface:
            FC_LOG(4, "Collections", "LoginThreadProcessing()  HANDLE MrClient without DELEGATE !");
            return OutcomeOf(LoginResultCode_Passed);
        default:
            FC_LOG(4, "Collections",
                   "LoginThreadProcessing() ERROR: no applicable login procedure for connection type, type="
                       << static_cast<int>(profile.connectionType));
            return {true, LoginResultCode_NoProcedure};
    }
}

bool RefuseMissing(IClientTask& task, std::string_view field, LoginResultCode code) {
    task.SetTaskStatus(IClientTask::TaskStatus_AuthenticationFailed, code);
    FC_LOG(8, "Collections", "VerifyAuthenticationParams() " << field << " is NULL or length==0");
    task.ResetAuthenticationParams();
    return false;
}

/// Neither a thread nor the memory for the log-on's state could be had: only this attempt fails.
bool FailUnstarted(IClientTask& task) {
    FC_LOG(4, "Collections", "SendAuthenticationRequest() FAILED to spawn login thread!");
    task.SetTaskStatus(IClientTask::TaskStatus_AuthenticationFailed, LoginResultCode_ThreadNotStarted);
    return false;
}

}  // namespace

std::jthread StartLoginThread(LoginThreadBody body) {
    return std::jthread{std::move(body)};
}

IClientLoginClient::IClientLoginClient(std::string versionText, LoginThreadStarter start)
    : versionText_{std::move(versionText)}, startThread_{std::move(start)} {}

IClientLoginClient::~IClientLoginClient() {
    Cancel();
}

bool IClientLoginClient::ValidateAuthenticationParams(IClientTask& task) {
    const ConnectionProfile profile = task.GetProfile();
    FC_LOG(16, "Collections", "ValidateAuthenticationParams, m_nServerPort:" << profile.loginServerPort);

    if (const auto status = task.GetTaskStatus(); status != IClientTask::TaskStatus_ToBeAuthenticated) {
        task.SetTaskStatus(IClientTask::TaskStatus_AuthenticationFailed, LoginResultCode_WrongTaskStatus);
        FC_LOG(8, "Collections",
               "VerifyAuthenticationParams() TaskStatus wrong status=" << IClientTask::GetTaskStatusAsString(status)
                                                                       << '(' << static_cast<int>(status) << ')');
        return false;
    }
    if (profile.loginServerAddress.empty())
        return RefuseMissing(task, "LoginServerAddress", LoginResultCode_NoServerAddress);
    if (profile.userName.empty()) return RefuseMissing(task, "UserName", LoginResultCode_BadUserName);
    return true;
}

bool IClientLoginClient::SendAuthenticationRequest(std::uint16_t srcCallNumber,
                                                   const std::shared_ptr<IClientTask>& task) {
    FC_LOG(16, "Collections", "SendAuthenticationRequest()");
    const std::lock_guard lock{busyLock_};
    if (threadRunning_) {
        FC_LOG(8, "Collections", "SendAuthenticationRequest() UNSUCCESSFUL - thread still running");
        return false;
    }
    if (!ValidateAuthenticationParams(*task)) return false;
    if (task->GetTaskStatus() != IClientTask::TaskStatus_ToBeAuthenticated) {
        FC_LOG(8, "Collections", "Task was terminated recently, ");
        return true;
    }

    FC_LOG(16, "Collections", "SendAuthenticationRequest() taskId=" << task->GetTaskId());
    task->SetSrcCallNumber(srcCallNumber);
    task->SetTaskStatus(IClientTask::TaskStatus_Authenticating, LoginResultCode_Started);
    try {
        const ConnectionProfile profile = task->GetProfile();
        // This joins the previous thread, which has nothing left to do but return.
        thread_ = startThread_(
            [this, task, profile](const std::stop_token& stop) { LoginThreadProcessing(*task, profile, stop); });
        delegate_ = profile.loginDelegate;
    } catch (const std::system_error&) {
        return FailUnstarted(*task);
    } catch (const std::bad_alloc&) {
        return FailUnstarted(*task);
    }
    threadRunning_ = true;
    return true;
}

void IClientLoginClient::LoginThreadProcessing(IClientTask& task, const ConnectionProfile& profile,
                                               const std::stop_token& stop) {
    FC_LOG(16, "Collections", "LoginThreadProcessing() taskId=" << task.GetTaskId());
    BlockSigpipe();

    Outcome outcome;
    try {
        outcome = LogOn(task, profile, versionText_, stop);
    } catch (...) {
        // The exception's text is not logged: a delegate's may quote its request.
        FC_LOG(2, "Collections", "LoginThreadProcessing() taskId=" << task.GetTaskId() << " ended by an exception");
    }

    const std::lock_guard lock{busyLock_};
    task.SetTaskStatus(
        outcome.passed ? IClientTask::TaskStatus_Authenticated : IClientTask::TaskStatus_AuthenticationFailed,
        outcome.code);
    delegate_.reset();
    threadRunning_ = false;
    ended_.notify_all();
}

void IClientLoginClient::Cancel() {
    std::unique_lock lock{busyLock_};
    thread_.request_stop();
    while (threadRunning_) {
        // Again and again: a delegate that the thread has not reached yet has nothing to abort.
        if (delegate_) delegate_->Abort();
        ended_.wait_for(lock, kAbortInterval);
    }
    if (thread_.joinable()) thread_.join();
}

std::unique_ptr<LoginClient> CreateLoginClient() {
    return std::make_unique<IClientLoginClient>(IClientConfig::GetSoftwareVersion());
}
