#pragma once

#include <memory>
#include <string>
#include <string_view>

/// Turns log levels on and collects the lines of all threads while it lives.
class LogCapture {
public:
    static constexpr unsigned kEveryLevel = ~0U;

    explicit LogCapture(unsigned levels = kEveryLevel);
    ~LogCapture();

    std::string Text() const;
    int Count(std::string_view fragment) const;
    bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
    void Clear();

private:
    class Stream;

    std::unique_ptr<Stream> stream_;
    unsigned previousLevels_;
};
