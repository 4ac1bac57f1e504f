#pragma once

#include <stop_token>
#include <string>

#include "client/ports/login_delegate.h"

class IClientTask;
struct ConnectionProfile;

// The two log-ons at the SOAP log-on service. Each blocks the log-on thread, and only if it passes gives `task` its
// user id and initial key. The server must be certified by cacert.pem in the working directory if that exists, else by
// one of the system's authorities.

/// Sends a salted digest of the password.
LoginResultCode ProcessUserLogin(IClientTask& task, const ConnectionProfile& profile, const std::string& versionText,
                                 const std::stop_token& stop);

/// Sends the password as it is stored.
LoginResultCode ProcessChannelLogin(IClientTask& task, const ConnectionProfile& profile, const std::string& versionText,
                                    const std::stop_token& stop);
