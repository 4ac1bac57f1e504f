#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/log.h"
#include "foundation/singleton.h"

class FCConfig;
class FCThrowableLogger;

/// The settings of one log destination.
struct FCLoggerConfig {
    std::uint32_t level = 0;
    std::string fileName;
    std::int32_t fileSize = 1'000'000;
    std::int32_t fileCount = 2;

    /// Bit numbers outside 0..31 change nothing.
    void SetLevel(int bit, bool on);

    /// Reads a section of `store`; with no store, the defaults alone.
    static FCLoggerConfig FromConfig(FCConfig* store, const std::string& section, const std::string& defaultLevels,
                                     const std::string& defaultFileName, long defaultFileSize, long defaultFileCount);
};

/// Decides which levels are logged. Trace levels go to standard error and the process's log file; an optional
/// persistent log has a mask and a file of its own. Nothing is logged before a level is set. Any thread.
class FCLogger : public Singleton<FCLogger>, public FCLogLevels {
public:
    FCLogger();
    ~FCLogger() override;

    void SetLevel(unsigned mask);
    void SetLevel(int bit, bool on);
    unsigned GetLevel() const { return traceLevel_; }
    void RefreshCombinedLevel();

    /// Turns levels 1 to 8 on.
    void Init() { SetLevel(15U); }
    /// Leaves a marker file in the working directory.
    void Start();
    void Stop() { started_ = false; }

    /// Takes the trace mask and the process's log file from the store's default section.
    void LoadConfig(FCConfig* store, const char* defaultFileName, long defaultFileSize, long defaultFileCount);
    /// Takes the persistent log from the store's [Error] section.
    void LoadPersistentConfig(FCConfig* store, const std::string& defaultLevels, const std::string& defaultFileName,
                              long defaultFileSize, long defaultFileCount);
    void LoadErrorConfig(FCConfig* store, const char* defaultFileName, long defaultFileSize, long defaultFileCount);

    void LogPersistent(unsigned level, const char* file, int line, std::string_view text);

private:
    /// Orders the changes of the masks.
    std::recursive_mutex levelMutex_;
    std::atomic<std::uint32_t> traceLevel_{0};
    std::atomic<std::uint32_t> persistentLevel_{0};
    std::atomic<bool> started_{false};
    const std::unique_ptr<FCThrowableLogger> persistentFile_;
};
