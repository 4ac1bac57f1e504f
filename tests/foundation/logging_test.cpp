/*
 * Checks the line format, file rotation, configuration and throttling of the log, partly through
 * the process-wide logger instances and partly through objects local to a test. Because level and
 * destination outlive a test, the one that loads them from settings puts them back at its end. The
 * throttle tests run on a clock that moves only when told to, so their counts are exact.
 */
#include <gtest/gtest.h>
#include <regex.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "foundation/logging/log_file.h"
#include "foundation/logging/log_throttle.h"
#include "foundation/logging/logger.h"
#include "foundation/settings/config.h"
#include "foundation/strings.h"
#include "support/log_capture.h"
#include "support/process.h"
#include "support/stepped_time.h"
#include "support/temp_dir.h"

namespace {

std::set<std::string> FilesIn(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator{dir.Path()}) names.insert(entry.path().filename());
    return names;
}

TEST(Log, FormatsOnlyWhatIsOn) {
    LogCapture log{256};
    int evaluated = 0;
    // Level 2 is off while 256 is captured, so the macro must skip its arguments altogether. An
    // increment here would mean that disabled logging still costs work.
    FC_LOG(2, "General", ++evaluated);
    // Only the forward slash separates folders, so "b\demo.src" remains. The line number is padded
    // to four digits and level 256 is printed in hexadecimal as L100.
    FCLogger_Log("a/b\\demo.src", 7, 256, "RX/TX", std::ostringstream{"text"});
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(
        log.Text().ends_with(std::to_string(getpid()) + "               b\\demo.src(0007) L100 MODULE:RX/TX text\n"))
        << log.Text();
}

TEST(Log, EightThreadsLeaveFourFilesOfWholeLines) {
    // Each thread writes 2621 lines, together about 21 MB of filler. Four files of 4 MiB cannot
    // hold that, so the oldest output has to be dropped during the run.
    constexpr int kLimit = 4 << 20;
    const TempDir dir;
    const std::string filler(1000, 'x');
    testing::internal::CaptureStderr();
    FCLogger::Instance()->SetLevel(7U);
    FCThrowableLogger::Instance()->Init(dir.File("iclient.log").c_str(), kLimit, 4, false, false);
    {
        // The threads join when this block ends, so the last line is written before the console
        // capture is read.
        std::vector<std::jthread> threads(8);
        for (auto& thread : threads) {
            thread = std::jthread{[&] {
                for (int i = 0; i < (20 << 20) / 8 / 1000; ++i) FC_LOG(4, "General", filler);
            }};
        }
    }
    const auto console = testing::internal::GetCapturedStderr();

    regex_t head{};
    // Matches only what stands before the filler. The closing anchor makes a line fail if part of
    // another thread's line has slipped in between.
    ASSERT_EQ(regcomp(&head,
                      "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9:]{8}\\.[0-9]{3} TID=0x[0-9a-f]{8,} PID=[0-9]+ {9}"
                      "logging_test\\.cpp\\([0-9]{4}\\) L004 MODULE:General $",
                      REG_EXTENDED | REG_NOSUB),
              0);
    const auto malformedLines = [&](const std::string& text) {
        // The split leaves an empty piece after the final newline, which is dropped so that it
        // does not count as a malformed line.
        auto lines = TokeniseStrKeepEmpty(text, "\n");
        lines.pop_back();
        return std::ranges::count_if(lines, [&](const std::string& line) {
            return !line.ends_with(filler) ||
                   regexec(&head, line.substr(0, line.size() - filler.size()).c_str(), 0, nullptr, 0) != 0;
        });
    };
    EXPECT_EQ(malformedLines(console), 0);
    EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"iclient.log", "iclient.log.0", "iclient.log.1", "iclient.log.2"}));
    for (const auto& name : FilesIn(dir)) {
        const auto text = FileText(dir.File(name));
        EXPECT_TRUE(text.ends_with('\n'));
        EXPECT_EQ(malformedLines(text), 0) << name;
        // A file may pass the limit by the line that reaches it, and 1200 bytes cover the filler
        // with its head.
        EXPECT_LT(text.size(), kLimit + 1200U);
        // A file is set aside only once it is full; the current one may have any size.
        EXPECT_TRUE(name == "iclient.log" || text.size() >= kLimit);
    }
    regfree(&head);
}

TEST(Log, AppendsAndCompressesOldFilesWithoutAShell) {
    const TempDir dir;
    // A shell would split this name at the blank and the semicolon and expand the rest, so the
    // expected file names appear only if it is passed on literally.
    const auto path = dir.File("a; $(b)");
    // Each round opens the file anew. "first" has 5 bytes, below the limit of 8, so "second" is
    // appended to give 11; that is over the limit, so "third" starts a new file.
    for (const char* text : {"first", "second", "third"}) {
        FCThrowableLogger file;
        file.Init(path.c_str(), 8, 3, true, true);
        file.Log(std::string_view{text});
    }
    EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"a; $(b)", "a; $(b).0.gz"}));
    EXPECT_EQ(RunCommand({"gzip", "-dc", path + ".0.gz"}).output, "firstsecond");
    EXPECT_EQ(FileText(path), "third");
}

TEST(Log, TakesItsDestinationsFromTheSettings) {
    const TempDir dir;
    FCConfig store{"", "Settings"};
    store.SetString("Settings", "traceLevel", "3,,5,40");
    store.SetString("Error", "filename", dir.File("errors"));
    // The settings name no trace file, so the path given here is used, while the Error section's
    // filename wins over "unused" below.
    FCLogger::Instance()->LoadConfig(&store, dir.File("trace").c_str(), 1000, 2);
    FCLogger::Instance()->LoadErrorConfig(&store, "unused", 1000, 2);
    EXPECT_EQ(store.GetString("traceLevel", ""), "3--5-40");
    // Entries 3 and 5 set the bits 8 and 32. The empty entry and 40, which is beyond 32 bits, add
    // nothing, and 2 is the level that reaches the errors file.
    EXPECT_EQ(FCLogger::s_combinedLevel, 8U | 32 | 2);

    FC_LOG(2, "General", "failure");
    FC_LOG(8, "General", "detail");
    const auto trace = FileText(dir.File("trace"));
    const auto errors = FileText(dir.File("errors"));
    EXPECT_TRUE(trace.starts_with("----------->Log Reinitialized Here<-----------\n"));
    EXPECT_TRUE(trace.ends_with("detail\n") && trace.find("failure") == std::string::npos) << trace;
    EXPECT_TRUE(errors.ends_with("failure\n")) << errors;

    // The tests after this one in the process start, as a process does, with nothing logged.
    FCLogger::Instance()->LoadPersistentConfig(nullptr, "", "", 1000, 2);
    FCLogger::Instance()->SetLevel(0U);
    FCThrowableLogger::Instance()->Init(nullptr, 0, 0, false, false);
}

TEST(Log, AThrottledTextIsWrittenOncePerPeriodWithItsCount) {
    ManualClock clock;
    LogCapture log;
    LogThrottle throttle;
    const auto burst = [&](int occurrences) {
        for (int i = 0; i < occurrences; ++i) FC_LOG_THROTTLED(throttle, 2, "RX/TX", "short datagram");
    };
    burst(10000);
    EXPECT_EQ(log.Count("short datagram"), 1);
    EXPECT_FALSE(log.Contains("times since"));

    clock.Advance(LogThrottle::kPeriod - std::chrono::milliseconds{1});
    burst(5);
    EXPECT_EQ(log.Count("short datagram"), 1);
    clock.Advance(std::chrono::milliseconds{1});
    burst(1);
    EXPECT_EQ(log.Count("short datagram"), 2);
    // The first burst wrote one line and held back 9999. Five more came just before the period
    // ended, and the one that is written counts itself: 9999 + 5 + 1 = 10005.
    EXPECT_TRUE(log.Contains("short datagram (10005 times since the last such line)")) << log.Text();

    // Occurrences counted elsewhere, by a thread that may not log, are reported in one line.
    clock.Advance(LogThrottle::kPeriod);
    EXPECT_EQ(throttle.Count(750), 750U);
    // The call before opened a new period, so these three are held back and the result 0 means
    // that nothing is to be written.
    EXPECT_EQ(throttle.Count(3), 0U);
}

TEST(Log, EachKindHasAThrottleOfItsOwnAndKindsOutOfRangeShareTheLast) {
    ManualClock clock;
    LogThrottlesByKind<4> throttles;
    EXPECT_EQ(throttles[0].Count(), 1U);
    EXPECT_EQ(throttles[2].Count(), 1U) << "another kind's flood hides no line of this one";
    EXPECT_EQ(throttles[0].Count(), 0U);
    EXPECT_EQ(throttles[3].Count(), 1U);
    // Four kinds have the indexes 0 to 3, so 4, -1 and 1000 all land on 3. Two occurrences are
    // held back there, and the one after the period makes three.
    EXPECT_EQ(throttles[4].Count(), 0U);
    EXPECT_EQ(throttles[-1].Count(), 0U);
    clock.Advance(LogThrottle::kPeriod);
    EXPECT_EQ(throttles[1000].Count(), 3U);
}

}  // namespace
