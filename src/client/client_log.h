#pragma once

#include "foundation/log.h"

/// The module name of the log lines of the manager and its tasks.
inline constexpr char kClientLog[] = "ICL-MGR";
