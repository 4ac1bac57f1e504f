#include "foundation/logging/log_line.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace {

std::string_view BaseName(std::string_view path) {
    for (const char separator : {'/', '\\'}) {
        if (const auto at = path.rfind(separator); at != std::string_view::npos) return path.substr(at + 1);
    }
    return path;
}

}  // namespace

std::string FCFormatDateTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);

    std::ostringstream text;
    text << std::put_time(&local, "%Y/%m/%d %H:%M:%S.") << std::setfill('0') << std::setw(3) << milliseconds << ' ';
    return text.str();
}

std::string FormatLogLine(unsigned level, const char* file, int line, std::string_view text) {
    std::ostringstream out;
    out << FCFormatDateTime();
    out << "TID=0x" << std::setfill('0') << std::hex << std::setw(8) << pthread_self();
    out << " PID=" << std::dec << getpid();
    out << ' ' << std::setfill(' ') << std::setw(24) << BaseName(file);
    out << '(' << std::setfill('0') << std::setw(4) << line << ')';
    out << " L" << std::hex << std::setw(3) << level;
    out << ' ' << text << '\n';
    return out.str();
}
