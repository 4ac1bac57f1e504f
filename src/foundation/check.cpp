#include "foundation/check.h"

#include <cstdio>
#include <cstdlib>

void FailCheck(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: Assertion failed: %s\n", file, line, condition);
    std::abort();
}
