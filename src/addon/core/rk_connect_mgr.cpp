#include "addon/core/rk_connect_mgr.h"

#include <utility>

#include "controller/connection_slot.h"
#include "foundation/log.h"

namespace RkConnectMgr {
namespace {

constexpr int kNoUsableAnswer = LoginResultCode_NoProcedure;
constexpr int kEncryptionModeMismatch = 1032;

int ResultOfRefusal(int ecode) {
    switch (ecode) {
        case 1:
            return LoginResultCode_BadUserName;
        case 2:
            return LoginResultCode_MatrixFailure6;
        case 4:
            return 144;
        case 6:
            return 159;
        default:
            FC_LOG(2, "General", "Authentication Error with ecode = " << ecode);
            return ecode == -2 ? LoginResultCode_RequestFailed : LoginResultCode_Denied;
    }
}

}  // namespace

CRkConnectMgr::CRkConnectMgr(Link& link) : link_{link} {
    FC_LOG(4, "General", "CRkConnectMgr() constructor is called.");
}

bool CRkConnectMgr::IsBusy() {
    const bool isBusy = mIsBusy;
    FC_LOG(2, "General", "CRkConnectMgr::IsBusy() is called.  mIsBusy = " << isBusy);
    return isBusy;
}

void CRkConnectMgr::Abort() {
    FC_LOG(2, "General", "CRkConnectMgr::Abort() is called.");
}

int CRkConnectMgr::SendAuthenticationRequest(const std::string& server, int port, const std::string& user,
                                             const std::string& password, int connectionType,
                                             std::chrono::seconds timeout, std::string& token) {
    std::string_view name = user;
    if (name.starts_with(kUserPrefix)) name.remove_prefix(kUserPrefix.size());
    FC_LOG(4, "General",
           "CRkConnectMgr::SendAuthenticationRequest(): server = " << server << " port = " << port << " username = "
                                                                   << name << " type = " << connectionType
                                                                   << " timeout = " << timeout.count());

    const int result = Authenticate(WriteRequest(server, port, name, password), name, timeout, token);
    FC_LOG(result == LoginResultCode_Passed ? 4 : 2, "General",
           "CRkConnectMgr::SendAuthenticationRequest() returns authResultCode: " << result);
    return result;
}

int CRkConnectMgr::Authenticate(std::string request, std::string_view user, std::chrono::seconds timeout,
                                std::string& token) {
    std::unique_lock lock{mutex_};
    if (mIsBusy || closed_) return kNoUsableAnswer;
    requestUser_ = user;
    answerArrived_ = false;
    mIsBusy = true;

    lock.unlock();
    link_.ExecuteRKAuthenticationRequest(std::move(request));
    lock.lock();

    const bool inTime = answered_.wait_for(lock, timeout, [this] { return IsAuthenticationDone() || closed_; });
    mIsBusy = false;
    if (!inTime) FC_LOG(2, "General", "CRkConnectMgr::SendAuthenticationRequest(): Timed out!");
    if (!IsAuthenticationDone()) return kNoUsableAnswer;
    token = std::exchange(token_, {});
    return result_;
}

void CRkConnectMgr::OnAuthenticationResponse(std::string_view text) {
    const Answer answer = ParseAnswer(text);
    FC_LOG(2, "General", "CRkConnectMgr::OnAuthenticationResponse() is called. Response: " << answer.printable);

    const std::lock_guard lock{mutex_};
    if (IsAuthenticationDone()) return;
    if (!IsBusy() || closed_) {
        FC_LOG(2, "General", "CRkConnectMgr::OnAuthenticationResponse() is called too late.");
        return;
    }

    Settings settings;
    result_ = ParseResultAuthenticationRequest(answer, settings);
    link_.ApplyAnswer(settings);
    token_ = answer.ok ? answer.token : "";
    answerArrived_ = true;
    answered_.notify_one();
}

int CRkConnectMgr::ParseResultAuthenticationRequest(const Answer& answer, Settings& settings) {
    FC_LOG(16, "General", "CRkConnectMgr::ParseResultAuthenticationRequest() is called.");
    if (!answer.ok) return ResultOfRefusal(answer.ecode);

    const bool hasToken = !answer.token.empty();
    if (hasToken) {
        if (!answer.userName.empty()) {
            FC_LOG(4, "General", "username is " << answer.userName);
            userName_ = answer.userName;
        }
        // Until an answer has named the user, the name of the request stands in: none would leave the connection's
        // user name a bare prefix.
        settings.userName = userName_.empty() ? requestUser_ : userName_;
        if (!userName_.empty()) settings.givenUserName = userName_;
        if (answer.userId != 0) settings.userId = answer.userId;
        settings.codec = answer.codec;
    }
    if (answer.encConfig && !AcceptEncryption(*answer.encConfig, settings)) return kEncryptionModeMismatch;
    return hasToken ? LoginResultCode_Passed : kNoUsableAnswer;
}

bool CRkConnectMgr::AcceptEncryption(const EncryptionConfig& config, Settings& settings) {
    if (config.mode) {
        if (connectionEncryptionMode_ >= 0 && connectionEncryptionMode_ != *config.mode) {
            FC_LOG(2, "General", "Encryption mode mismatch : Force manual Reconnection (aka BLOCKED)");
            return false;
        }
        connectionEncryptionMode_ = lastMode_ = *config.mode;
    }
    if (config.keys) lastKeyCount_ = config.keys->size();
    settings.encryption = config;
    FC_LOG(4, "General", "Response contains encConfig- Mode: " << lastMode_ << ", Keys count: " << lastKeyCount_);
    return true;
}

void CRkConnectMgr::ForgetEncryptionMode() {
    const std::lock_guard lock{mutex_};
    connectionEncryptionMode_ = -1;
}

void CRkConnectMgr::Close() {
    const std::lock_guard lock{mutex_};
    closed_ = true;
    answered_.notify_one();
}

}  // namespace RkConnectMgr
