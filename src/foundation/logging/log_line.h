/// The form of a log line. Any thread.
#pragma once

#include <string>
#include <string_view>

/// The local time as "2026/01/31 09:05:07.042 ".
std::string FCFormatDateTime();

/// A whole line, with the time, the calling thread and the line break.
std::string FormatLogLine(unsigned level, const char* file, int line, std::string_view text);
