#include "foundation/logging/log_file.h"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <iostream>

#include "foundation/logging/log_line.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): not every system declares it

namespace {

/// Replaces the file by its compressed form. No shell sees the path.
void Gzip(std::string path) {
    std::string program = "gzip";
    std::string options = "-f";
    std::string endOfOptions = "--";
    const std::array<char*, 5> arguments{program.data(), options.data(), endOfOptions.data(), path.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) == 0) {
        waitpid(child, nullptr, 0);
    }
}

}  // namespace

FCThrowableLogger* FCThrowableLogger::Instance() {
    static auto* const instance = new FCThrowableLogger;
    return instance;
}

void FCThrowableLogger::Init(const char* path, int maxSize, int fileCount, bool compressOld, bool binaryMode) {
    const std::lock_guard lock{mutex_};
    maxSize_ = maxSize;
    fileCount_ = fileCount;
    compressOld_ = compressOld;
    redirection_ = nullptr;
    file_.close();
    if (!path) return;

    path_ = path;
    Open_nolock();
    if (!binaryMode) file_ << "----------->Log Reinitialized Here<-----------" << std::endl;
}

void FCThrowableLogger::Log(unsigned level, const char* file, int line, std::string_view text) {
    const auto whole = FormatLogLine(level, file, line, text);
    const std::lock_guard lock{mutex_};
    StreamWithRoom_nolock() << whole << std::flush;
}

void FCThrowableLogger::Log(std::string_view text) {
    const std::lock_guard lock{mutex_};
    StreamWithRoom_nolock() << text;
}

void FCThrowableLogger::CheckLogFull() {
    const std::lock_guard lock{mutex_};
    if (!LogIsFull_nolock()) return;
    MoveToNextLog_nolock();
    Open_nolock(std::ios::trunc);
}

void FCThrowableLogger::SetStream(std::ostream* stream) {
    const std::lock_guard lock{mutex_};
    redirection_ = stream ? stream : &std::cerr;
}

std::ostream& FCThrowableLogger::StreamWithRoom_nolock() {
    if (redirection_) return *redirection_;
    // A disk that was full may have room again.
    if (file_.is_open() && !file_.good()) Open_nolock();
    if (LogIsFull_nolock()) MoveToNextLog_nolock();
    return file_;
}

bool FCThrowableLogger::LogIsFull_nolock() {
    return !redirection_ && file_.is_open() && file_.seekp(0, std::ios::end).tellp() >= std::max(maxSize_, 0);
}

void FCThrowableLogger::MoveToNextLog_nolock() {
    const auto oldFile = [this](int age) { return path_ + "." + std::to_string(age); };
    const auto storedFile = [&](int age) { return compressOld_ ? oldFile(age) + ".gz" : oldFile(age); };

    file_.close();
    // The last file must have its new name before it moves on.
    if (compression_.joinable()) compression_.join();

    if (fileCount_ == 1) std::remove(path_.c_str());
    if (fileCount_ > 1) {
        std::remove(storedFile(fileCount_ - 2).c_str());
        for (int age = fileCount_ - 2; age > 0; --age) {
            std::rename(storedFile(age - 1).c_str(), storedFile(age).c_str());
        }
        std::rename(path_.c_str(), oldFile(0).c_str());
        if (compressOld_) compression_ = std::jthread{Gzip, oldFile(0)};
    }
    Open_nolock();
}

void FCThrowableLogger::Open_nolock(std::ios::openmode mode) {
    file_.close();
    file_.open(path_, mode | std::ios::binary);
}
