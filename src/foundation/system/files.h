/// Whole files, and paths separated by "/". Stateless; any thread. Failures show only in the results.
#pragma once

#include <string>

#include "foundation/bytes.h"

namespace FcFileUtils {

/// True for a directory too.
bool FileExists(const std::string& path);

/// Creates one level. 0 on success or when the path exists, else -1.
int CreateDirectory(const std::string& path);

/// Creates or truncates the file. True only when opening, writing and closing all succeed.
bool WriteToFile(const std::string& path, ByteSpan data);
bool WriteToFile(const std::string& path, std::string_view contents);

/// Fills `contents`, which must be empty. False, with `contents` empty, when the file cannot be opened or read.
bool ReadFromFile(const std::string& path, std::string& contents);
/// Empty when the file cannot be read.
ByteVector ReadFromFile(const std::string& path);

/// `target` may be a directory. It is left alone when the source cannot be read or is the same file.
bool CopyFile(const std::string& source, const std::string& target);

/// A free path for `name` in `directory`: report.txt, else report-1.txt, and so on up to 99.
std::string UniqueNameAtPath(const std::string& directory, const std::string& name);

}  // namespace FcFileUtils

namespace FcPathUtils {

/// Of "a/b/c.tar.gz" these give "c.tar.gz", "c", ".gz" and "a/b".
std::string GetFileName(const std::string& path);
std::string GetFileBaseName(const std::string& path);
std::string GetFileExtension(const std::string& path);
std::string GetFileDirectory(const std::string& path);

std::string Join(const std::string& first, const std::string& second);

}  // namespace FcPathUtils
