/// Text helpers. Stateless; any thread. Blanks are space, tab, line feed and carriage return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// A copy of `s`. Null gives the empty text and a log line that names the caller.
std::string CreateFCString(const char* file, int line, const char* s);

std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
bool CompareCaseInsensitive(std::string_view a, std::string_view b);

std::string Trim(std::string_view text);
std::string RightTrim(std::string_view text, std::size_t maxLength = std::string::npos);
std::string TrimCStringTermination(std::string_view text);
void FilterSpacesOutString(std::string& text);

/// The leading number, as strtol reads it. `ok` tells whether that was the whole of a non-empty text.
long AsInteger(std::string_view text, unsigned base = 10, bool* ok = nullptr);
unsigned long AsUnsigned(std::string_view text, unsigned base = 10, bool* ok = nullptr);
long long AsInt64(std::string_view text, unsigned base = 10, bool* ok = nullptr);
unsigned long long AsUnsigned64(std::string_view text, unsigned base = 10, bool* ok = nullptr);

/// Lower-case hexadecimal for base 16, decimal for any other base.
std::string IntegerToString(int value, unsigned base = 10);
std::string UnsignedToString(unsigned value, unsigned base = 10);
std::string UInt64ToString(unsigned long long value, unsigned base = 10);

/// Two lower-case hexadecimal digits for each byte.
std::string BytesToHex(std::span<const std::uint8_t> bytes);

/// "00112233-4455-6677-8899-AABBCCDDEEFF", or "NOT DEFINED" for fewer than 16 bytes.
std::string UniqueIdentifierToString(std::span<const std::uint8_t> id);

/// The numbers of the set bits, ascending: 0x0B gives "0,1,3".
std::string BitsToTokenSeparatedString(unsigned bits, std::string_view separator);
unsigned TokenSeparatedStringToBits(std::string_view text, std::string_view separators);

/// Splits at any of the separator characters. A run of them counts as one, but one at either end still gives an empty
/// piece. No separators give no pieces.
std::vector<std::string> TokeniseStr(std::string_view text, std::string_view separators);

/// As TokeniseStr, with an empty piece between adjacent separators.
std::vector<std::string> TokeniseStrKeepEmpty(std::string_view text, std::string_view separators);

/// Replaces in place and returns a copy. With `all`, occurrences that a replacement creates are replaced too, unless
/// they keep coming: then only those of the original text are.
std::string Replace(std::string& text, std::string_view from, std::string_view to, bool all);
void EraseToken(std::string& text, std::string_view token, bool all);

bool IsIpv4Address(std::string_view text);

/// Percent-encodes every byte but ASCII letters and digits.
std::string UriEncode(std::string_view text);

namespace FcSystemUtils {

/// The length of the text in an array that may lack a terminator.
template <class Char, std::size_t N>
constexpr std::size_t size_safe(const Char (&text)[N]) {
    std::size_t length = 0;
    while (length < N && text[length] != Char{}) ++length;
    return length;
}

}  // namespace FcSystemUtils
