/*
 * Makes and removes temporary folders, and locates and reads test files.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>

#include "foundation/check.h"
#include "foundation/system/files.h"

TempDir::TempDir() : path_(std::filesystem::temp_directory_path() / "niclient-XXXXXX") {
    // mkdtemp() replaces the X's in place, so `path_` then names the real folder.
    FC_CHECK(mkdtemp(path_.data()) != nullptr);
}

TempDir::~TempDir() {
    // With an error code, a failed removal is not thrown from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string FileText(const std::string& path) {
    std::string text;
    FcFileUtils::ReadFromFile(path, text);
    return text;
}

std::string TestsPath(std::string_view relative) {
    return NICLIENT_TESTS_DIR "/" + std::string{relative};
}
