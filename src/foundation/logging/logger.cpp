#include "foundation/logging/logger.h"

#include <cstdio>
#include <shared_mutex>

#include "foundation/logging/log_file.h"
#include "foundation/logging/log_line.h"
#include "foundation/settings/config.h"
#include "foundation/strings.h"
#include "foundation/system/files.h"

namespace {

/// Shared by the threads that are writing a line, so that the logger's destruction waits for them. Never destroyed.
std::shared_mutex& LoggerInUse() {
    static auto* const mutex = new std::shared_mutex;
    return *mutex;
}

std::uint32_t WithBit(std::uint32_t mask, int bit, bool on) {
    if (bit < 0 || bit > 31) return mask;
    return on ? mask | 1U << bit : mask & ~(1U << bit);
}

void OpenLogFile(FCThrowableLogger& file, const FCLoggerConfig& config) {
    file.Init(config.fileName.c_str(), config.fileSize, config.fileCount, false, false);
}

}  // namespace

void FCLogger_Log(const char* file, int line, unsigned level, const char* module, const std::ostringstream& text) {
    const std::shared_lock inUse{LoggerInUse()};
    auto* logger = FCLogger::InstanceUnlessDestroyed();
    if (!logger) return;

    const auto message = std::string{"MODULE:"} + module + " " + text.str();
    if ((logger->GetLevel() & level) != 0) {
        // One call, which holds the stream's own lock, keeps the line whole.
        const auto whole = FormatLogLine(level, file, line, message);
        std::fwrite(whole.data(), 1, whole.size(), stderr);
        FCThrowableLogger::Instance()->Log(level, file, line, message);
    }
    logger->LogPersistent(level, file, line, message);
}

void FCLoggerConfig::SetLevel(int bit, bool on) {
    level = WithBit(level, bit, on);
}

FCLoggerConfig FCLoggerConfig::FromConfig(FCConfig* store, const std::string& section, const std::string& defaultLevels,
                                          const std::string& defaultFileName, long defaultFileSize,
                                          long defaultFileCount) {
    FCLoggerConfig config;
    const auto levels = store ? store->GetTraceLevelText(section, defaultLevels) : defaultLevels;
    for (const auto& token : TokeniseStr(levels, FCConfig::TRACE_LEVEL_NEW_TOKEN)) {
        if (const auto bit = AsUnsigned(token); !token.empty() && bit < 32) {
            config.SetLevel(static_cast<int>(bit), true);
        }
    }
    config.fileName = store ? store->GetString(section, "filename", defaultFileName) : defaultFileName;
    config.fileSize =
        static_cast<std::int32_t>(store ? store->GetInteger(section, "filesize", defaultFileSize) : defaultFileSize);
    config.fileCount = static_cast<std::int32_t>(store ? store->GetInteger(section, "numberfiles", defaultFileCount)
                                                       : defaultFileCount);
    return config;
}

FCLogger::FCLogger() : persistentFile_(std::make_unique<FCThrowableLogger>()) {}

FCLogger::~FCLogger() {
    s_combinedLevel = 0;
    const std::unique_lock lastLineWritten{LoggerInUse()};
}

void FCLogger::SetLevel(unsigned mask) {
    const std::lock_guard lock{levelMutex_};
    traceLevel_ = mask;
    RefreshCombinedLevel();
}

void FCLogger::SetLevel(int bit, bool on) {
    const std::lock_guard lock{levelMutex_};
    SetLevel(WithBit(traceLevel_, bit, on));
}

void FCLogger::RefreshCombinedLevel() {
    const std::lock_guard lock{levelMutex_};
    s_combinedLevel = traceLevel_ | persistentLevel_;
}

void FCLogger::Start() {
    FcFileUtils::WriteToFile("logger_debug", std::string_view{"FCLogger::start file\n"});
    started_ = true;
}

void FCLogger::LoadConfig(FCConfig* store, const char* defaultFileName, long defaultFileSize, long defaultFileCount) {
    const auto config =
        FCLoggerConfig::FromConfig(store, store ? store->GetDefaultSection() : "", FCConfig::DEFAULT_TRACE_LEVEL_STRING,
                                   defaultFileName, defaultFileSize, defaultFileCount);
    OpenLogFile(*FCThrowableLogger::Instance(), config);
    SetLevel(config.level);
}

void FCLogger::LoadPersistentConfig(FCConfig* store, const std::string& defaultLevels,
                                    const std::string& defaultFileName, long defaultFileSize, long defaultFileCount) {
    const auto config = FCLoggerConfig::FromConfig(store, FCConfig::SECTION_ERROR, defaultLevels, defaultFileName,
                                                   defaultFileSize, defaultFileCount);
    OpenLogFile(*persistentFile_, config);
    persistentLevel_ = config.level;
    RefreshCombinedLevel();
}

void FCLogger::LoadErrorConfig(FCConfig* store, const char* defaultFileName, long defaultFileSize,
                               long defaultFileCount) {
    LoadPersistentConfig(store, FCConfig::DEFAULT_ERROR_LEVEL_STRING, defaultFileName, defaultFileSize,
                         defaultFileCount);
}

void FCLogger::LogPersistent(unsigned level, const char* file, int line, std::string_view text) {
    if ((persistentLevel_ & level) != 0) persistentFile_->Log(level, file, line, text);
}
