#pragma once

#include <memory>

#include "client/ports/call_control.h"

class IVPConnection;

/// A call as the client core's commands see it.
std::shared_ptr<CallControl> MakeCallControl(std::shared_ptr<IVPConnection> call);
