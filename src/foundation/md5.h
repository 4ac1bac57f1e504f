/// MD5 digests of texts, each taken up to its first zero byte. Any thread.
#pragma once

#include <string>

namespace FcMd5 {

/// The digest of `prefix` (which may be null) followed by `data`: its 16 bytes when `raw`, else 32 lower-case digits.
std::string CalcMD5AsHexStr(const char* data, const char* prefix, bool raw);

std::string GetMd5HashFromString(const std::string& text);

}  // namespace FcMd5
