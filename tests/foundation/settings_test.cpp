/*
 * Checks the INI text format and the store built on it: defaults, delayed saving, failed writes
 * and refused input. Each store test works on a file in a fresh temporary directory, under stepped
 * time. A store saves on request, some seconds after a change, or when it is destroyed, so the
 * scopes of the stores matter as much as the calls.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "foundation/settings/config.h"
#include "foundation/system/files.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"
#include "support/temp_dir.h"
#include "support/wait.h"

using namespace std::chrono_literals;

namespace {

/// Makes writes beyond a size fail, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Exceeding the limit raises this signal, which by default ends the process. Ignored, it
        // lets the write fail with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Only the soft limit is lowered, because an ordinary process could not raise the hard one
        // again.
        const rlimit limit{bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }

private:
    rlimit previous_{};
};

struct Settings : testing::Test {
    SteppedScheduler time;
    TempDir dir;
    // The folder "new" does not exist yet, so the store has to create it. The initialiser uses
    // dir, which must therefore be declared first.
    std::string path = dir.File("new/iclient.ini");
};

TEST(IniText, ReadsLenientlyAndWritesInOrder) {
    // Each row pairs a text with its form after reading and writing. A line is split at its first
    // equals sign, entries before any section are dropped, a repeated key keeps its last value,
    // and a comment after a value belongs to the value.
    const std::pair<const char*, const char*> cases[] = {
        {"[Audio]\r\n codec = opus \r\nx=1=2\n=3\nbare", "[Audio]\ncodec=opus\nx=1=2\n\n"},
        {"a=1\n[S\na=2\n[ S ]\na=3", "[S]\na=3\n\n"},
        {"[b]\n# c=1\n;d=1\ne=\"1\" # kept\n[A]\n[]\nf=", "[]\nf=\n\n[A]\n\n[b]\ne=\"1\" # kept\n\n"},
        {"\xEF\xBB\xBF[First]\na=1\n", "[First]\na=1\n\n"},
    };
    for (const auto& [text, written] : cases) EXPECT_EQ(FormatIni(ParseIni(text)), written);
}

TEST_F(Settings, SurviveARestart) {
    {
        FCConfig store{path, "Settings"};
        EXPECT_EQ(store.GetTraceLevel(), 7U);
        store.SetBoolean("S", "on", true);
        store.SetString("S", "lower", "true");
        store.SetString("S", "number", "12abc");
        store.SetInt64("S", "big", -5'000'000'000);
        EXPECT_TRUE(store.Flush());
        // Set after the flush, so only the store's destruction can save it.
        store.SetString("S", "empty", "");
    }
    const FCConfig store{path, "Settings"};
    // Asking for the trace level above stored its default: 7 has the bits 0, 1 and 2.
    EXPECT_EQ(store.GetString("traceLevel", "?"), "0-1-2");
    EXPECT_TRUE(store.GetBoolean("S", "on", false));
    EXPECT_FALSE(store.GetBoolean("S", "lower", true));
    EXPECT_EQ(store.GetInteger("S", "number", 1), 12);
    EXPECT_EQ(store.GetInt64("S", "big", 1), -5'000'000'000);
    EXPECT_EQ(store.GetString("S", "empty", "?"), "");
    // An empty value reads as 0 here, while the 64-bit getter falls back to its default.
    EXPECT_EQ(store.GetInteger("S", "empty", 1), 0);
    EXPECT_EQ(store.GetInt64("S", "empty", 1), 1);
    // Section names are case-sensitive, so "s" is missing and the default is used, cut to its low
    // 32 bits.
    EXPECT_EQ(store.GetInteger("s", "number", 0x1'0000'0005), 5);
}

TEST_F(Settings, AreWrittenInTheBackgroundOnlyAfterAChange) {
    LogCapture log{8};
    FCConfig store{path, "Settings"};
    store.SetInteger("S", "a", 1);
    store.SetInteger("S", "a", 2);
    time.RunFor(4990ms);
    EXPECT_EQ(FileText(path), "");
    time.RunFor(20ms);
    // The write happens in the background, so the file may change a little after the step that
    // triggers it.
    ASSERT_TRUE(WaitUntil([&] { return FileText(path) == "[S]\na=2\n\n"; }));

    // Storing the same value again is no change, so the shutdown has nothing to write and the
    // count stays at one.
    store.SetInteger("S", "a", 2);
    store.Shutdown();
    EXPECT_EQ(log.Count("this delegate is dirty"), 1);
}

TEST_F(Settings, SurviveAFailedWrite) {
    for (const bool inPlace : {false, true}) {
        FCConfig store{path, "Settings"};
        // A directory in the way of the temporary file leaves only the file itself to write to.
        if (inPlace) FcFileUtils::CreateDirectory(path + ".new");
        // On leaving a pass the size limit is lifted before the store is destroyed, so the long
        // value may still reach the file. The second pass removes it first.
        store.DeleteSection("A");
        store.SetInteger("S", "a", inPlace);
        ASSERT_TRUE(store.Flush());
        const auto saved = FileText(path);
        EXPECT_EQ(saved, "[S]\na=" + std::to_string(inPlace) + "\n\n");

        LogCapture log{2};
        const FileSizeLimit full{100};
        store.SetString("A", "long", std::string(200, 'x'));
        EXPECT_FALSE(store.Flush());
        // The limit of 100 bytes cuts the write short, and the earlier content must survive even
        // when the file itself is being written.
        EXPECT_EQ(FileText(path), saved);
        EXPECT_TRUE(log.Contains("Error on delegate->WriteToFile()"));
    }
}

TEST_F(Settings, FlushRetriesAFailedWrite) {
    FCConfig store{path, "Settings"};
    const std::string value(200, 'x');
    {
        const FileSizeLimit full{100};
        store.SetString("S", "long", value);
        EXPECT_FALSE(store.Flush());
        // A failed write leaves the change pending, so a second flush tries again instead of
        // reporting success.
        EXPECT_FALSE(store.Flush());
    }
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(FileText(path), "[S]\nlong=" + value + "\n\n");
}

TEST_F(Settings, RefuseWhatWouldNotReadBack) {
    FCConfig store{path, "Settings"};
    LogCapture log{2};
    // Each row would break the line structure or be read back as something else, such as a new
    // section, a comment or a different key. The word "secret" marks what the log must not repeat.
    const std::array<const char*, 3> cases[] = {
        {"S]\n[T", "k", "secret"}, {"S", "k\nl", "secret"}, {"S", "k", "secret\nadmin=1"}, {"S", "k", "secret\r"},
        {"S", "", "secret"},       {"S", " ", "secret"},    {"S", "k=secret", "v"},        {"S", "[k", "secret"},
        {"S", " #k", "secret"},    {"S", ";k", "secret"},
    };
    for (const auto& [section, key, value] : cases) EXPECT_FALSE(store.SetString(section, key, value)) << key;
    store.WriteToFile();
    EXPECT_EQ(FileText(path), "");
    EXPECT_EQ(log.Count("Refusing"), std::ssize(cases));
    EXPECT_FALSE(log.Contains("secret"));
}

}  // namespace
