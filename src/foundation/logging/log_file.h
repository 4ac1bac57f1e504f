#pragma once

#include <cstddef>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "foundation/bytes.h"

/// A log file that rotates by size: B is the current file, B.0 the newest old one, then B.1 and so on. Any thread.
/// What cannot be written is lost without a report.
class FCThrowableLogger {
public:
    /// The process's log file. It is never destroyed.
    static FCThrowableLogger* Instance();

    /// Opens `path` for appending; null closes the log. `fileCount` includes the current file. Old files are gzipped
    /// with `compressOld`; `binaryMode` leaves out the opening banner.
    void Init(const char* path, int maxSize, int fileCount, bool compressOld, bool binaryMode);

    /// Writes one log line.
    void Log(unsigned level, const char* file, int line, std::string_view text);
    /// Writes the data as it is, without a flush.
    void Log(std::string_view text);
    void Log(ByteSpan data) { Log(AsText(data)); }

    /// Rotates and starts an empty file, if the current one is full.
    void CheckLogFull();

    /// Sends what follows to `stream` (null: standard error), with no rotation, until the next Init().
    void SetStream(std::ostream* stream);
    std::ofstream& GetLogFilestream() { return file_; }

private:
    std::ostream& StreamWithRoom_nolock();
    bool LogIsFull_nolock();
    void MoveToNextLog_nolock();
    void Open_nolock(std::ios::openmode mode = std::ios::app);

    std::mutex mutex_;
    std::string path_;
    int maxSize_ = 0;
    int fileCount_ = 0;
    bool compressOld_ = false;
    std::ofstream file_;
    std::ostream* redirection_ = nullptr;
    /// Waits for gzip, so that rotation need not.
    std::jthread compression_;
};
