#include "controller/utf8.h"

#include <array>
#include <bit>
#include <cstdint>

std::u32string DecodeUtf8(std::string_view text) {
    // By the length of a sequence: anything lower has a shorter form.
    constexpr std::array<char32_t, 5> kLowest{0, 0, 0x80, 0x800, 0x10000};

    std::u32string decoded;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[at++]);
        const int length = std::countl_one(lead);
        if (length == 1 || length > 4) continue;

        char32_t point = lead & 0x7F >> length;
        int read = 1;
        for (; read < length && at < text.size() && (text[at] & 0xC0) == 0x80; ++read)
            point = point << 6 | (text[at++] & 0x3F);

        const bool isSurrogate = point >= 0xD800 && point <= 0xDFFF;
        if (read >= length && point >= kLowest[length] && point <= 0x10FFFF && !isSurrogate) decoded += point;
    }
    return decoded;
}
