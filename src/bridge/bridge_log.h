#pragma once

#include "foundation/log.h"
#include "foundation/logging/log_throttle.h"

/// The log statements of the IVP manager and its handlers, and of the IVP client and its actions.
#define BRIDGE_LOG(level, ...) FC_LOG(level, "Collections", __VA_ARGS__)
/// For a line that what a peer sends can repeat at will: at most one every ten seconds, with its count.
#define BRIDGE_LOG_THROTTLED(level, ...) FC_LOG_THROTTLED_HERE(level, "Collections", __VA_ARGS__)
#define IVP_CLIENT_LOG(level, ...) FC_LOG(level, "IClient-IVP", __VA_ARGS__)
