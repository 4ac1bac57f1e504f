#pragma once

#include <string>
#include <string_view>

/// A new, empty folder that is removed with all it holds.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& Path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + "/" + std::string{name}; }

private:
    std::string path_;
};

/// The whole file; empty when it cannot be read.
std::string FileText(const std::string& path);

/// The full path of a file below tests/, such as "data/tone.s16le".
std::string TestsPath(std::string_view relative);
