#include "fuzz/harness/target.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

#include "foundation/check.h"
#include "foundation/logging/logger.h"
#include "ivp/frame_pool.h"

namespace {

constexpr unsigned kEveryLevel = ~0U;

/// For the whole process: room for each diagnostic that is printed once.
constexpr std::size_t kMaxConsoleBytes = 1024;

std::atomic<std::size_t> consoleBytes{0};

ssize_t CountAndForward(void* /*cookie*/, const char* text, std::size_t size) {
    // The log goes to standard error too, and each of its lines begins with the date.
    if (IsLogLevelOn(kEveryLevel) && size > 0 && std::isdigit(static_cast<unsigned char>(*text))) {
        return static_cast<ssize_t>(size);
    }
    consoleBytes += size;
    return write(STDERR_FILENO, text, size);
}

/// Counts what is printed through the C streams while it lives, by libraries too.
class ConsoleWatch {
public:
    ConsoleWatch() {
        static std::FILE* const counter = [] {
            std::FILE* stream = fopencookie(nullptr, "w", {nullptr, CountAndForward, nullptr, nullptr});
            std::setbuf(stream, nullptr);
            return stream;
        }();
        stdout = stderr = counter;
    }

    ~ConsoleWatch() {
        stdout = output_;
        stderr = error_;
    }

private:
    std::FILE* const output_ = stdout;
    std::FILE* const error_ = stderr;
};

std::map<std::string_view, const FuzzTarget*>& Targets() {
    static std::map<std::string_view, const FuzzTarget*> targets;
    return targets;
}

}  // namespace

FuzzTarget::FuzzTarget(std::string_view name, Function function) : function_(function) {
    Targets()[name] = this;
}

const FuzzTarget& FuzzTarget::Named(std::string_view name) {
    if (const auto found = Targets().find(name); found != Targets().end()) return *found->second;
    std::cerr << "No target \"" << name << "\". There are:";
    for (const auto& target : Targets()) std::cerr << ' ' << target.first;
    std::cerr << '\n';
    std::exit(EXIT_FAILURE);
}

void FuzzTarget::Run(ByteSpan input, bool withLog) const {
    const ConsoleWatch console;
    FCLogger::Instance()->SetLevel(withLog ? kEveryLevel : 0);
    function_(input);
    FCLogger::Instance()->SetLevel(0U);
    FC_CHECK(CountFrames().held == 0);
    FC_CHECK(consoleBytes <= kMaxConsoleBytes);
}
