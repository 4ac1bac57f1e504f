#pragma once

#include <string>
#include <string_view>

#include "foundation/bytes.h"

/// Lower-case digits, with nothing between the bytes.
std::string Hex(ByteSpan bytes);

/// Takes either case and skips blanks.
ByteVector FromHex(std::string_view digits);
