#include "foundation/strings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "foundation/log.h"

namespace {

constexpr std::string_view kBlanks = " \t\n\r";
constexpr auto kNone = std::string::npos;

std::string MapBytes(std::string_view text, int (*map)(int)) {
    std::string result{text};
    for (char& c : result) c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return result;
}

template <class Number>
Number ParseNumber(Number (*parse)(const char*, char**, int), std::string_view text, unsigned base, bool* ok) {
    const std::string terminated{text};
    char* end = nullptr;
    const Number value = parse(terminated.c_str(), &end, static_cast<int>(base));
    if (ok) *ok = !text.empty() && end == terminated.c_str() + terminated.size();
    return value;
}

void ReplaceInOnePass(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != kNone; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

/// Replaces the first occurrence until none is left. False when the text keeps growing.
bool ReplaceUntilNoneLeft(std::string& text, std::string_view from, std::string_view to) {
    const std::size_t sizeLimit = 16 * text.size() * std::max<std::size_t>(to.size(), 1);
    for (auto at = text.find(from); at != kNone; at = text.find(from, at - std::min(at, from.size()))) {
        text.replace(at, from.size(), to);
        if (text.size() > sizeLimit) return false;
    }
    return true;
}

}  // namespace

std::string CreateFCString(const char* file, int line, const char* s) {
    if (s) return s;
    FC_LOG(2, "General", "CreateFCString() STR is NULL !!! " << file << "(" << line << ")");
    return {};
}

std::string ToUpper(std::string_view text) {
    return MapBytes(text, [](int c) { return std::toupper(c); });
}

std::string ToLower(std::string_view text) {
    return MapBytes(text, [](int c) { return std::tolower(c); });
}

bool CompareCaseInsensitive(std::string_view a, std::string_view b) {
    return ToUpper(a) == ToUpper(b);
}

std::string Trim(std::string_view text) {
    return RightTrim(text.substr(std::min(text.find_first_not_of(kBlanks), text.size())));
}

std::string RightTrim(std::string_view text, std::size_t maxLength) {
    const auto last = text.find_last_not_of(kBlanks);
    return last == kNone ? std::string{} : std::string{text.substr(0, std::min(last + 1, maxLength))};
}

std::string TrimCStringTermination(std::string_view text) {
    return std::string{text.substr(0, text.find('\0'))};
}

void FilterSpacesOutString(std::string& text) {
    std::erase_if(text, [](char c) { return kBlanks.find(c) != kNone; });
}

long AsInteger(std::string_view text, unsigned base, bool* ok) {
    return ParseNumber(std::strtol, text, base, ok);
}

unsigned long AsUnsigned(std::string_view text, unsigned base, bool* ok) {
    return ParseNumber(std::strtoul, text, base, ok);
}

long long AsInt64(std::string_view text, unsigned base, bool* ok) {
    return ParseNumber(std::strtoll, text, base, ok);
}

unsigned long long AsUnsigned64(std::string_view text, unsigned base, bool* ok) {
    return ParseNumber(std::strtoull, text, base, ok);
}

std::string IntegerToString(int value, unsigned base) {
    return base == 16 ? UnsignedToString(static_cast<unsigned>(value), base) : std::to_string(value);
}

std::string UnsignedToString(unsigned value, unsigned base) {
    return UInt64ToString(value, base);
}

std::string UInt64ToString(unsigned long long value, unsigned base) {
    std::array<char, 20> digits{};
    return {digits.data(),
            std::to_chars(digits.data(), digits.data() + digits.size(), value, base == 16 ? 16 : 10).ptr};
}

std::string BytesToHex(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    for (const auto byte : bytes) text.append({kDigits[byte >> 4], kDigits[byte & 0xF]});
    return text;
}

std::string UniqueIdentifierToString(std::span<const std::uint8_t> id) {
    if (id.size() < 16) return "NOT DEFINED";
    auto text = ToUpper(BytesToHex(id.first(16)));
    for (const std::size_t at : {20, 16, 12, 8}) text.insert(at, 1, '-');
    return text;
}

std::string BitsToTokenSeparatedString(unsigned bits, std::string_view separator) {
    std::string text;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if ((bits >> bit & 1) == 0) continue;
        if (!text.empty()) text += separator;
        text += std::to_string(bit);
    }
    return text;
}

unsigned TokenSeparatedStringToBits(std::string_view text, std::string_view separators) {
    unsigned bits = 0;
    for (const auto& piece : TokeniseStr(text, separators)) {
        if (!piece.empty()) bits |= 1U << AsUnsigned(piece) % 32;
    }
    return bits;
}

std::vector<std::string> TokeniseStr(std::string_view text, std::string_view separators) {
    auto pieces = TokeniseStrKeepEmpty(text, separators);
    if (pieces.size() > 2) pieces.erase(std::remove(pieces.begin() + 1, pieces.end() - 1, ""), pieces.end() - 1);
    return pieces;
}

std::vector<std::string> TokeniseStrKeepEmpty(std::string_view text, std::string_view separators) {
    std::vector<std::string> pieces;
    if (separators.empty()) return pieces;
    for (;;) {
        const auto end = text.find_first_of(separators);
        pieces.emplace_back(text.substr(0, end));
        if (end == kNone) return pieces;
        text.remove_prefix(end + 1);
    }
}

std::string Replace(std::string& text, std::string_view from, std::string_view to, bool all) {
    if (from.empty()) return text;
    if (!all) {
        if (const auto at = text.find(from); at != kNone) text.replace(at, from.size(), to);
    } else if (std::string attempt = text; to.find(from) == kNone && ReplaceUntilNoneLeft(attempt, from, to)) {
        text = std::move(attempt);
    } else {
        ReplaceInOnePass(text, from, to);
    }
    return text;
}

void EraseToken(std::string& text, std::string_view token, bool all) {
    Replace(text, token, "", all);
}

bool IsIpv4Address(std::string_view text) {
    const auto pieces = TokeniseStr(text, ".");
    return pieces.size() == 4 && std::ranges::all_of(pieces, [](const std::string& piece) {
               bool ok = false;
               return AsUnsigned(piece, 10, &ok) < 256 && ok;
           });
}

std::string UriEncode(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            encoded += c;
        } else {
            encoded += '%' + ToUpper(BytesToHex(std::array{static_cast<std::uint8_t>(c)}));
        }
    }
    return encoded;
}
