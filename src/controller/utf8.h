#pragma once

#include <string>
#include <string_view>

/// The code points of a text. Ill-formed and incomplete sequences are skipped.
std::u32string DecodeUtf8(std::string_view text);
