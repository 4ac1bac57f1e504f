#pragma once

#include <chrono>

#include "calls/connection_param.h"

/// Sets the rate and the framing of a call from its codec family, its codec configuration and its kind, so that a
/// packet holds as many whole frames as fit `packetDuration`, and at least one. False, and a line in the log, for a
/// family, a rate or a bit rate that a call cannot have. Any thread.
bool ApplyCodecRules(sIVPConnectionParam& call, int samplingRate, std::chrono::milliseconds packetDuration);
