#pragma once

#include <string_view>

#include "client/command_interface.h"
#include "foundation/log.h"

/// The module name of the log lines of the manager and its tasks.
inline constexpr char kClientLog[] = "ICL-MGR";

/// Reports a command for a connection that does not exist. The id that stands for "no connection" is not reported.
inline void LogTaskNotFound(unsigned level, std::string_view command, int connectionId) {
    if (connectionId != IClientCommandIF::kNoConnection) {
        FC_LOG(level, kClientLog, command << "() task not found, taskId=" << connectionId);
    }
}
