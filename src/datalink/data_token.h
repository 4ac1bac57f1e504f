#pragma once

#include <cstdint>

/// Names a data connection in its endpoint: the local call number of the IVP call that carries it.
using DataToken = std::uint16_t;
