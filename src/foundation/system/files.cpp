#include "foundation/system/files.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "foundation/check.h"
#include "foundation/log.h"

namespace FcFileUtils {

bool FileExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

int CreateDirectory(const std::string& path) {
    return FileExists(path) ? 0 : mkdir(path.c_str(), 0777);
}

bool WriteToFile(const std::string& path, ByteSpan data) {
    return WriteToFile(path, AsText(data));
}

bool WriteToFile(const std::string& path, std::string_view contents) {
    std::ofstream file{path, std::ios::binary};
    file << contents;
    file.close();
    return file.good();
}

bool ReadFromFile(const std::string& path, std::string& contents) {
    FC_CHECK(contents.empty());
    std::ifstream file{path, std::ios::binary};
    std::array<char, 4096> block{};
    while (file.good()) {
        file.read(block.data(), block.size());
        contents.append(block.data(), static_cast<std::size_t>(file.gcount()));
    }
    if (file.eof() && !file.bad()) return true;
    contents.clear();
    return false;
}

ByteVector ReadFromFile(const std::string& path) {
    std::string contents;
    ReadFromFile(path, contents);
    return {contents.begin(), contents.end()};
}

bool CopyFile(const std::string& source, const std::string& target) {
    std::error_code ignored;
    const auto destination = std::filesystem::is_directory(target, ignored)
                                 ? FcPathUtils::Join(target, FcPathUtils::GetFileName(source))
                                 : target;
    if (std::filesystem::equivalent(source, destination, ignored)) return false;
    std::string contents;
    return ReadFromFile(source, contents) && WriteToFile(destination, contents);
}

std::string UniqueNameAtPath(const std::string& directory, const std::string& name) {
    const auto dot = std::min(name.find('.'), name.size());
    std::string candidate;
    for (int n = 0; n < 100; ++n) {
        candidate = directory + "/";
        candidate += n == 0 ? name : std::string{name}.insert(dot, "-" + std::to_string(n));
        if (!FileExists(candidate)) return candidate;
    }
    FC_LOG(2, "General",
           "SystemUtils::UniqueNameAtPath: Found 100 files with the same name, aborting the file will be overwritten.");
    return candidate;
}

}  // namespace FcFileUtils

namespace FcPathUtils {

std::string GetFileName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetFileBaseName(const std::string& path) {
    const auto name = GetFileName(path);
    return name.substr(0, name.find('.'));
}

std::string GetFileExtension(const std::string& path) {
    const auto name = GetFileName(path);
    return name.substr(std::min(name.rfind('.'), name.size()));
}

std::string GetFileDirectory(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string Join(const std::string& first, const std::string& second) {
    if (second.empty()) return first;
    if (first.empty()) return second.starts_with('/') ? "." + second : second;
    return first.ends_with('/') ? first + second : first + "/" + second;
}

}  // namespace FcPathUtils
