#pragma once

#include <chrono>
#include <string>

/// The outcome of a log-on, as it is stored with a task's status. A delegate may fail with any other value too.
enum LoginResultCode : int {
    LoginResultCode_Started = 129,
    LoginResultCode_Passed = 130,
    LoginResultCode_Denied = 131,         ///< The log-on service refused.
    LoginResultCode_RequestFailed = 132,  ///< The SOAP call failed, or the application did not confirm.
    LoginResultCode_NoProcedure = 134,    ///< The connection type has no log-on.
    LoginResultCode_SetupFailed = 135,    ///< Also an unexpected error during the log-on.
    LoginResultCode_ThreadNotStarted = 136,
    LoginResultCode_NoServerAddress = 142,
    LoginResultCode_BadUserName = 143,  ///< None was given, or the matrix refused with failure code 2.
    LoginResultCode_WrongTaskStatus = 145,
    LoginResultCode_SocketFailed = 147,
    LoginResultCode_ConnectFailed = 148,
    LoginResultCode_SendFailed = 149,
    LoginResultCode_NoAnswer = 150,
    LoginResultCode_MatrixRefused = 151,
    LoginResultCode_MatrixFailure6 = 157,  ///< The matrix refused with failure code 6.
    LoginResultCode_MatrixFailure7 = 158,  ///< The matrix refused with failure code 7.
};

/// A log-on that the host performs.
class IClientLoginDelegate {
public:
    virtual ~IClientLoginDelegate() = default;

    /// Whether an earlier request is still waiting for its outcome. Called with the manager's lock held.
    virtual bool IsBusy() = 0;

    /// Asks the request in progress to return. Called with the manager's lock held, so it must not wait for that.
    /// A delegate that waits on all the same must be ended by its owner before the manager stops.
    virtual void Abort() = 0;

    /// Blocks the log-on thread until there is an outcome or `timeout` has passed, and returns a LoginResultCode.
    /// With LoginResultCode_Passed, `token` holds the authentication key. May issue commands.
    virtual int SendAuthenticationRequest(const std::string& server, int port, const std::string& user,
                                          const std::string& password, int connectionType, std::chrono::seconds timeout,
                                          std::string& token) = 0;
};
