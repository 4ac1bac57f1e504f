/// Strings for the JSON texts that are written piece by piece. Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

/// `text` in quotes, with the escapes that JSON requires and no others.
std::string JsonQuoted(std::string_view text);

/// The same for code points, as UTF-8. Throws std::range_error for a surrogate or a value above U+10FFFF.
std::string JsonQuoted(std::u32string_view text);
