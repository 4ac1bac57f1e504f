/// Assertions that hold in every build. For programming errors only: never for what a peer or a host can send.
#pragma once

#define FC_CHECK(condition) ((condition) ? void() : FailCheck(#condition, __FILE__, __LINE__))

/// Names the broken condition on standard error and aborts.
[[noreturn]] void FailCheck(const char* condition, const char* file, int line);
