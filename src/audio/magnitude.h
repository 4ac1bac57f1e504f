/// How loud a block of samples is. Any thread.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>

inline std::int64_t SumOfMagnitudes(std::span<const std::int16_t> samples) {
    std::int64_t sum = 0;
    for (const std::int16_t sample : samples) sum += std::abs(sample);
    return sum;
}

/// 0 for an empty block.
inline std::uint32_t MeanMagnitude(std::span<const std::int16_t> samples) {
    return samples.empty() ? 0 : static_cast<std::uint32_t>(SumOfMagnitudes(samples) / std::ssize(samples));
}
