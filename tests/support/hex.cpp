/*
 * Converts between bytes and hex text, checking that the text splits into whole, valid pairs.
 */
#include "support/hex.h"

#include "foundation/check.h"
#include "foundation/strings.h"

std::string Hex(ByteSpan bytes) {
    return BytesToHex(bytes);
}

ByteVector FromHex(std::string_view digits) {
    std::string text{digits};
    FilterSpacesOutString(text);
    FC_CHECK(text.size() % 2 == 0);

    ByteVector bytes;
    // "0a FF" loses its space and gives the bytes 10 and 255.
    for (std::size_t at = 0; at < text.size(); at += 2) {
        bool ok = false;
        bytes.push_back(static_cast<std::uint8_t>(AsUnsigned(text.substr(at, 2), 16, &ok)));
        FC_CHECK(ok);
    }
    return bytes;
}
