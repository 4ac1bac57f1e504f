/*
 * Gives the controller's log lines one common module name, `Collections`.
 */
#pragma once

#include "foundation/log.h"

#define CONTROLLER_LOG(level, ...) FC_LOG(level, "Collections", __VA_ARGS__)
