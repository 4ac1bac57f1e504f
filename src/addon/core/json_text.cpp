#include "addon/core/json_text.h"

#include <rapidjson/stringbuffer.h>

#include <stdexcept>

#include "foundation/json/json.h"

std::string JsonQuoted(std::string_view text) {
    NorvastaMemoryPoolAllocator allocator;
    return JSONToString(JSONString(text, allocator), /*pretty=*/false);
}

std::string JsonQuoted(std::u32string_view text) {
    rapidjson::StringBuffer utf8;
    for (const char32_t point : text) {
        const bool isSurrogate = point >= 0xD800 && point <= 0xDFFF;
        if (isSurrogate || point > 0x10FFFF) throw std::range_error{"wstring_convert: to_bytes error"};
        rapidjson::UTF8<>::Encode(utf8, point);
    }
    return JsonQuoted(std::string_view{utf8.GetString(), utf8.GetSize()});
}
