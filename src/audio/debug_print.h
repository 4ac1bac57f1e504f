#pragma once

/// Logs a printf-style text of at most 511 bytes at the debug level. Any thread.
[[gnu::format(printf, 1, 2)]] void naLog(const char* format, ...);
