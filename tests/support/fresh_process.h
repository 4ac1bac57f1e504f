/// For a test of what lasts as long as the process, such as a line printed only once or counts kept since it started,
/// which the tests before it in the same run of the program may have used up.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

/// Ends a new run with the outcome of its test. Such a run reports nothing of its own, so the failures go to the
/// standard error, which the run that started it shows.
[[noreturn]] inline void EndFreshProcess() {
    const auto& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int part = 0; part < result.total_part_count(); ++part) {
        const auto& failure = result.GetTestPartResult(part);
        if (!failure.failed()) continue;
        std::fprintf(stderr, "%s:%d: Failure\n%s\n", failure.file_name() ? failure.file_name() : "?",
                     failure.line_number(), failure.message());
    }
    std::exit(result.Failed() ? 1 : 0);
}

/// Runs `body` in a new run of this test program, where only what the test did before the call precedes it, and fails
/// where `body` fails. Call it from the test's own thread, before the test starts another. The tests after it find the
/// death tests' style as it was.
template <class Body>
void InAFreshProcess(Body body) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((body(), EndFreshProcess()), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
