#include "refused_non_blocking.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

thread_local bool refusing = false;

}  // namespace

RefusedNonBlocking::RefusedNonBlocking() {
    refusing = true;
}

RefusedNonBlocking::~RefusedNonBlocking() {
    refusing = false;
}

extern "C" {

/// The program's own definition takes the place of the C library's, for every library that it loads, the sanitizer
/// runtimes included: hence no instrumentation, and nothing here that needs them started.
[[gnu::visibility("default")]] __attribute__((no_sanitize("address", "thread", "undefined"))) int fcntl(int descriptor,
                                                                                                        int command,
                                                                                                        ...) {
    std::va_list arguments;
    va_start(arguments, command);
    // Every command takes one argument or none; reading one where none was given is harmless.
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    if (refusing && command == F_SETFL && (reinterpret_cast<long>(argument) & O_NONBLOCK) != 0) {
        errno = EPERM;
        return -1;
    }
    return fcntl64(descriptor, command, argument);
}

}  // extern "C"
