/*
 * Holds the converter to a table of message bodies, each paired with what it must become. A case
 * is parsed from hex into a port_msg_t, goes through the conversion of its direction and is
 * compared as hex.
 */
#include "datalink/port_messages/endian_converter.h"

#include <gtest/gtest.h>

#include <string>

#include "support/hex.h"

namespace {

using Datacom::port_msg_t;

TEST(EndianConverter, SwapsTheWholeFieldsOfEachCodeInItsOwnDirection) {
    const std::string gap(32, '0');
    // A code may swap in one direction and not in the other, as 0x80 does. In 0xA9 the eighth
    // octet sets the width of the last field: with 02, 0042 becomes 4200; with 01, 0a0b0c0d
    // becomes 0d0c0b0a, and a tail of three octets stays as it is.
    const struct {
        bool fromMatrix;
        std::uint8_t code;
        std::string before;
        std::string after;
    } cases[] = {
        {true, 0x80, "0102 0304", "0201 0403"},
        {true, 0x80, "0102 03", "0201 03"},
        {true, 0xE7, "0102 0304 0506 0708", "0201 0403 0605 0708"},
        {true, 0xA9, "01020304 0506 07 02 0041 0042", "01020304 0605 07 02 4100 4200"},
        {true, 0xA9, "01020304 0506 07 01 0041 0a0b0c0d", "01020304 0605 07 01 4100 0d0c0b0a"},
        {true, 0xA9, "01020304 0506 07 01 0041 0a0b0c", "01020304 0605 07 01 4100 0a0b0c"},
        {true, 0xA9, "01020304 0506 07 ff 0041 0a", "01020304 0605 07 ff 4100 0a"},
        {true, 0xA9, "01020304 0506 07", "01020304 0605 07"},
        {true, 0xF4, "01020304", "01020304"},
        {true, 0x90, "1280", "1280"},
        {false, 0x90, "1280 100001000001", "8012 100001000001"},
        {false, 0x9E, "1280 0000000000 0a0b 0102 0300 0405 0600", "8012 0000000000 0b0a 0102 0003 0405 0006"},
        {false, 0x94, "01020304 05060708", "01020304 08070605"},
        {false, 0xAA, "00000000000000000000 0102" + gap + "03040506", "00000000000000000000 0201" + gap + "06050403"},
        {false, 0xF1, "01 02000000", "01 02000000"},
        {false, 0x80, "0102 0304", "0102 0304"},
    };
    for (const auto& test : cases) {
        const port_msg_t message{test.code, FromHex(test.before)};
        port_msg_t converted;
        if (test.fromMatrix) {
            DPIEndianConverter::ConvertToLittleEndian(message, converted);
        } else {
            DPIEndianConverter::ConvertToBigEndian(message, converted);
        }
        // Parsing and printing the expected text drops its spaces. The plus prints the code as a
        // number, not a character.
        EXPECT_EQ(Hex(converted.body), Hex(FromHex(test.after))) << +test.code << ": " << test.before;
    }
}

}  // namespace
