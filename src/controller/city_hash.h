#pragma once

#include <cstdint>
#include <string_view>

/// CityHash64 as of release 1.0. Later releases give other values, and servers know users by these.
std::uint64_t CityHash64(std::string_view text);
