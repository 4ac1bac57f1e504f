#pragma once

#include <cstdint>
#include <span>

/// Adds `in`, scaled by `gain` / 10000, to the front of `out`, saturating at 32767 and -32767. Any thread.
void MixSamples(std::span<const std::int16_t> in, std::span<std::int16_t> out, std::uint16_t gain);
