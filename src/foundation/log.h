/// The log statement. Any thread, but not an audio thread in steady state: a line that is on does I/O.
#pragma once

#include <atomic>
#include <cstdint>
#include <sstream>

/// Writes one line when `level` (one bit: 1, 2, 4 ... 256; failures are 2) is on, and evaluates nothing otherwise.
///
///     FC_LOG(2, "General", "Cannot open " << path);
#define FC_LOG(level, module, ...)                                          \
    do {                                                                    \
        if (IsLogLevelOn(level)) [[unlikely]] {                             \
            std::ostringstream fcLogText;                                   \
            fcLogText << __VA_ARGS__;                                       \
            FCLogger_Log(__FILE__, __LINE__, (level), (module), fcLogText); \
        }                                                                   \
    } while (false)

/// The part of the logger that every statement reads, apart so that this header stays light.
struct FCLogLevels {
    /// The levels that some destination wants. Written by FCLogger only.
    static inline std::atomic<std::uint32_t> s_combinedLevel{0};
};

inline bool IsLogLevelOn(unsigned level) {
    return (FCLogLevels::s_combinedLevel.load(std::memory_order_relaxed) & level) != 0;
}

/// The sink behind FC_LOG: standard error and the log files. Does nothing once the logger is destroyed.
void FCLogger_Log(const char* file, int line, unsigned level, const char* module, const std::ostringstream& text);
