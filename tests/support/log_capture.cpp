/*
 * Collects log output in memory by lending the logger a stream whose buffer appends to a string.
 * Writing, reading and clearing that string take the same mutex, so a test can look while other
 * threads log.
 */
#include "support/log_capture.h"

#include <mutex>
#include <ostream>

#include "foundation/logging/log_file.h"
#include "foundation/logging/logger.h"

class LogCapture::Stream : public std::streambuf {
public:
    std::ostream out{this};
    std::mutex mutex;
    std::string text;

private:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        const std::lock_guard lock{mutex};
        text.append(data, static_cast<std::size_t>(count));
        return count;
    }
};

LogCapture::LogCapture(unsigned levels)
    : stream_(std::make_unique<Stream>()), previousLevels_(FCLogger::Instance()->GetLevel()) {
    FCThrowableLogger::Instance()->SetStream(&stream_->out);
    FCLogger::Instance()->SetLevel(levels);
}

// Both calls come before the members are destroyed, as the logger was handed a pointer into
// `stream_`.
LogCapture::~LogCapture() {
    FCLogger::Instance()->SetLevel(previousLevels_);
    FCThrowableLogger::Instance()->Init(nullptr, 0, 0, false, false);
}

std::string LogCapture::Text() const {
    const std::lock_guard lock{stream_->mutex};
    return stream_->text;
}

int LogCapture::Count(std::string_view fragment) const {
    const auto text = Text();
    int count = 0;
    // Moving on by one character counts overlapping matches too: "aa" is found twice in "aaa".
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
    return count;
}

void LogCapture::Clear() {
    const std::lock_guard lock{stream_->mutex};
    stream_->text.clear();
}
