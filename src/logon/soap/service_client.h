#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

class SoapContext;

/// What a user or a channel log-on sends.
struct AuthRequest {
    std::string username;
    std::string hexPaSsmd5Pswd;
    std::string version;
    std::string ipAddress;
    int srcCallId = 0;
};

/// What the service answers to either. A text that it left out has no value.
struct AuthResponse {
    std::optional<std::string> status;
    int id = 0;  ///< Of the user or the channel.
    std::optional<std::string> versionStatus;
    std::optional<std::string> versionName;
    std::optional<std::string> versionUrl;
    std::optional<std::string> addressStatus;
    std::optional<std::string> routerIvpAddress;
    std::optional<std::string> routerInitialKey;
};

struct SoftwareFile {
    std::string filename;
    std::string version;
    int isCompatible = 0;

    bool operator==(const SoftwareFile&) const = default;
};

using m_authresponse = AuthResponse;
using m_channel_authresponse = AuthResponse;
using m_arraysoftware2 = std::vector<SoftwareFile>;

/// The client of the SOAP log-on service. Each operation is one blocking exchange on a connection of its own.
/// One thread at a time, which must not be open to SIGPIPE.
///
/// An operation returns 0 on success, and only then fills its result. Otherwise it returns one of the codes below, the
/// number in the text of the service's fault, or the SOAP runtime's code, which for an HTTP error is its status.
class CIvapiC {
public:
    /// The client was refused at construction, or the reply did not come in full.
    static constexpr int kNoAnswer = -1;
    /// An authentication could not connect, or met a fault without a text.
    static constexpr int kAuthenticationFault = -123;
    /// A fault whose text gives no error number.
    static constexpr int kUnnumberedFault = -1234;

    /// Whether an authentication's `result` is an answer of the service that says nothing: an empty body, or a fault
    /// whose text gives no error number. It is read as an answer without a status, not as a failed call.
    static bool IsEmptyAnswer(int result);

    /// `endpoint` is a URL. If it or the CA file is unusable, every operation gives kNoAnswer. See SoapContext::Create.
    CIvapiC(std::string_view endpoint, const std::optional<std::string>& caFile, std::stop_token stop = {});
    ~CIvapiC();
    CIvapiC(const CIvapiC&) = delete;
    CIvapiC& operator=(const CIvapiC&) = delete;

    int AuthenticateSoftsetUser(const AuthRequest& request, m_authresponse& response);
    int AuthenticateChannel(const AuthRequest& request, m_channel_authresponse& response);

    int SetUpdateStatus(const std::string& username, int status, int& result);

    /// Succeeds only once `localName` has been written and closed. After a failure it may hold a part of the file.
    int GetSoftwareFile(const std::string& remoteName, const std::string& localName);

    int GetAvailableSoftware(const std::string& fromVersion, m_arraysoftware2& software);

private:
    int AuthenticationFailure(int code, std::string_view operation, std::string_view separator) const;
    int HandleFault(int code) const;

    const std::string endpoint_;
    std::unique_ptr<SoapContext> context_;
};
