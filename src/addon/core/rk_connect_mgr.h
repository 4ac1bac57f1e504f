#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

#include "addon/core/rk_messages.h"
#include "client/ports/login_delegate.h"

namespace RkConnectMgr {

/// What an answer changes in the client. Whatever is absent stays as it is.
struct Settings {
    std::optional<std::string> userName;  ///< Only from an answer with a token.
    /// The same, but only once an answer has named the user: the name of the request is never handed to the host.
    std::optional<std::string> givenUserName;
    std::optional<std::uint32_t> userId;
    std::optional<int> codec;
    EncryptionConfig encryption;
};

/// The two sides of the bridge.
class Link {
public:
    virtual ~Link() = default;

    /// Passes a request to the host without waiting. Log-on thread.
    virtual void ExecuteRKAuthenticationRequest(std::string request) noexcept = 0;

    /// Once for each answer that is taken, before the log-on goes on. Host thread, with the bridge's lock held.
    virtual void ApplyAnswer(const Settings& settings) = 0;
};

/// Logs on to an RK interface through the host: hands it a request, and holds the log-on thread until it answers.
/// One request at a time.
class CRkConnectMgr : public IClientLoginDelegate {
public:
    explicit CRkConnectMgr(Link& link);

    /// These two take no lock: their caller holds the client manager's, which applying an answer needs.
    bool IsBusy() override;
    /// Cancels nothing: the host may already be talking to the interface. See Close.
    void Abort() override;

    int SendAuthenticationRequest(const std::string& server, int port, const std::string& user,
                                  const std::string& password, int connectionType, std::chrono::seconds timeout,
                                  std::string& token) override;

    /// Takes the host's answer to the outstanding request. Host thread.
    void OnAuthenticationResponse(std::string_view text);

    /// Lets the next answer choose the encryption mode. Every later one must then name the same.
    void ForgetEncryptionMode();

    /// Fails the outstanding request and all later ones. Any thread.
    void Close();

private:
    int Authenticate(std::string request, std::string_view user, std::chrono::seconds timeout, std::string& token);

    // These need the lock.
    bool IsAuthenticationDone() const { return answerArrived_; }
    /// Decides the result of the log-on, and fills in what the answer changes.
    int ParseResultAuthenticationRequest(const Answer& answer, Settings& settings);
    /// False when the mode is not the one agreed.
    bool AcceptEncryption(const EncryptionConfig& config, Settings& settings);

    Link& link_;
    std::atomic<bool> mIsBusy{false};  ///< Written with the lock held.

    std::mutex mutex_;  // Guards what follows.
    std::condition_variable answered_;
    bool closed_ = false;
    bool answerArrived_ = false;
    std::string requestUser_;
    std::string userName_;  ///< The last that an answer gave, kept for the answers that give none.
    int result_ = 0;
    std::string token_;
    int connectionEncryptionMode_ = -1;  ///< Negative while none is agreed.
    int lastMode_ = 0;                   ///< For the log, as is the next.
    std::size_t lastKeyCount_ = 0;
};

}  // namespace RkConnectMgr
