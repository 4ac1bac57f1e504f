#pragma once

#include "foundation/log.h"

/// The log statements of the IVP manager and its handlers, and of the IVP client and its actions.
#define BRIDGE_LOG(level, ...) FC_LOG(level, "Collections", __VA_ARGS__)
#define IVP_CLIENT_LOG(level, ...) FC_LOG(level, "IClient-IVP", __VA_ARGS__)
