#pragma once

#include <stop_token>

#include "client/ports/login_delegate.h"

class IClientTask;
struct ConnectionProfile;

/// Logs on to a matrix with one request and one answer over TCP, and only if that passes gives `task` its media server
/// and initial key. Blocks the log-on thread for up to 25 s after the name look-up, or until `stop` is requested.
LoginResultCode ProcessMeridaxLogin(IClientTask& task, const ConnectionProfile& profile, const std::stop_token& stop);
