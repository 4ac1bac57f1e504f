/*
 * Pins down the exact results of the string, number, digest and byte-field helpers with tables of
 * input and expected output. Many rows mark a border of the accepted input, such as an embedded
 * null, a number out of range or a buffer that is too short. The writer and the reader are checked
 * against each other as well as against literal bytes.
 */
#include <gtest/gtest.h>

#include "foundation/bytes.h"
#include "foundation/md5.h"
#include "foundation/strings.h"
#include "support/hex.h"

using namespace std::string_literals;

namespace {

using Pieces = std::vector<std::string>;

TEST(Strings, TrimSplitAndEncode) {
    // The vertical tab is not among the characters that are stripped.
    EXPECT_EQ(Trim(" \va b \r\n"), "\va b");
    EXPECT_EQ(Trim("  \t"), "");
    // Only the first three characters are considered, and the leading blank is kept.
    EXPECT_EQ(RightTrim(" abc ", 3), " ab");
    // A run of delimiters counts as one, but a run at the start or the end still yields an empty
    // piece.
    EXPECT_EQ(TokeniseStr(",,a,;b,", ",;"), (Pieces{"", "a", "b", ""}));
    EXPECT_EQ(TokeniseStrKeepEmpty("a,,b", ","), (Pieces{"a", "", "b"}));
    EXPECT_EQ(TokeniseStr("", ","), Pieces{""});
    EXPECT_EQ(TokeniseStr("a", ""), Pieces{});
    // Numbers are bit positions: 1 and 2 give 2 + 4 = 6, and 33 does not fit into 32 bits.
    EXPECT_EQ(TokenSeparatedStringToBits("1,2,33", ","), 6U);
    EXPECT_EQ(BitsToTokenSeparatedString(0x8000000B, "-"), "0-1-3-31");
    EXPECT_EQ(UriEncode("a b-c\xE9"), "a%20b%2Dc%E9");
    EXPECT_EQ(UniqueIdentifierToString(FromHex("00112233445566778899aabbccddeeff")),
              "00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(UniqueIdentifierToString(FromHex("0011")), "NOT DEFINED");
    // An empty part is accepted in the middle of an address but not at its start.
    for (const char* good : {"192.168.0.1", "1..2.3.4"}) EXPECT_TRUE(IsIpv4Address(good));
    for (const char* bad : {"192.168.0.256", "1.2.3", ".1.2.3", "1.2.3.4x"}) EXPECT_FALSE(IsIpv4Address(bad));
}

TEST(Strings, Numbers) {
    // The flag tells whether the whole text was a number. The octal escape in the last row ends
    // after three digits, so its text is 1, a null and 2, and reading stops at the null.
    const std::tuple<std::string, long, bool> cases[] = {{"12x", 12, false},
                                                         {" -12", -12, true},
                                                         {"", 0, false},
                                                         {"5000000000", 5'000'000'000, true},
                                                         {"1\0002"s, 1, false}};
    for (const auto& [text, value, whole] : cases) {
        // Starts as the opposite of what is expected, so that a call that never sets it is
        // noticed.
        bool ok = !whole;
        EXPECT_EQ(AsInteger(text, 10, &ok), value);
        EXPECT_EQ(ok, whole) << text;
    }
    EXPECT_EQ(IntegerToString(-1, 16), "ffffffff");
    // Base 8 is not honoured: the result is decimal.
    EXPECT_EQ(IntegerToString(255, 8), "255");
    EXPECT_EQ(UInt64ToString(~0ULL), "18446744073709551615");
}

TEST(Strings, ReplaceAlwaysEnds) {
    // Each row holds the text, what to replace, the replacement and the result. "abb" first
    // becomes "ab" and then "a", so a match formed by a replacement is replaced too. The last
    // result still contains "ab" but is left, since repeating would make it grow.
    const std::array<std::string, 4> cases[] = {
        {"aaa", "a", "b", "bbb"},  {"abb", "ab", "a", "a"}, {"aab", "ab", "ba", "baa"},
        {"aa", "a", "aa", "aaaa"}, {"abc", "", "x", "abc"}, {"aab", "ab", "bbaa", "abbaa"},
    };
    for (auto [text, from, to, expected] : cases) EXPECT_EQ(Replace(text, from, to, true), expected);
}

TEST(Md5, GivesTheVectorsOfRfc1321) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"abc\0ignored"s, "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(FcMd5::GetMd5HashFromString(text), digest);
    // The second argument is hashed ahead of the first, which gives the digest of "abc". Despite
    // the name, the result here is raw bytes, so it needs Hex.
    EXPECT_EQ(Hex(AsBytes(FcMd5::CalcMD5AsHexStr("bc", "a", true))), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Bytes, FieldsRoundTripAndOverrunsStick) {
    ByteVector bytes{0xAA};
    // Writing starts after the byte already present. A text shorter than its field is filled with
    // zeros, and a longer one is cut.
    ByteWriter::Appending(bytes).U16Be(0x0102).U32Le(0x03040506).U64Be(0x8000000000000007).Text("ab", 3).Text("cde", 2);
    EXPECT_EQ(bytes, FromHex("aa 0102 06050403 8000000000000007 616200 6364"));

    ByteReader in{bytes};
    in.Skip(1);
    EXPECT_EQ(in.U16Be(), 0x0102);
    EXPECT_EQ(in.U32Le(), 0x03040506U);
    EXPECT_EQ(in.U64Be(), 0x8000000000000007);
    EXPECT_EQ(in.Text(3), "ab");
    EXPECT_TRUE(in.Ok());
    // Only two bytes are left for a four-byte field, so it reads as 0. The next read would fit but
    // gives 0 as well, because the failure is remembered.
    EXPECT_EQ(in.U32Be(), 0U);
    EXPECT_EQ(in.U8(), 0);
    EXPECT_FALSE(in.Ok());

    std::array<std::uint8_t, 3> small{};
    ByteWriter out{small};
    // The first field takes two of the three bytes and the second does not fit. The single byte
    // would, but is refused after the overrun, so the last byte stays 0.
    EXPECT_FALSE(out.U16Le(0x0102).U16Be(0xFFFF).U8(0xFF).Ok());
    EXPECT_EQ(Hex(small), "020100");
}

}  // namespace
