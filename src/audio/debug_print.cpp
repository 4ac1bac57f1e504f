#include "audio/debug_print.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <sstream>

#include "foundation/log.h"

namespace {

// Every debug print carries the same origin, whichever caller it comes from, so that all of them can be found in a log
// by one name.
constexpr const char* kSource = "../src/native-iclient";
constexpr int kSourceLine = 51;
constexpr unsigned kLevel = 16;
constexpr const char* kModule = "General";

}  // namespace

void naLog(const char* format, ...) {
    if (!IsLogLevelOn(kLevel)) return;
    std::array<char, 512> text{};
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    std::ostringstream line;
    line << text.data();
    FCLogger_Log(kSource, kSourceLine, kLevel, kModule, line);
}
