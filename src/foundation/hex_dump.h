#pragma once

#include <string>

#include "foundation/bytes.h"
#include "foundation/strings.h"

/// Bytes for a log line: two lower-case hexadecimal digits and a blank for each.
inline std::string HexDump(ByteSpan bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) text.append(BytesToHex(bytes.subspan(i, 1))).push_back(' ');
    return text;
}
