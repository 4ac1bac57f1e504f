#include "audio/debug_print.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "foundation/log.h"

void naLog(const char* format, ...) {
    std::array<char, 512> text{};
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    FC_LOG(16, "General", text.data());
}
