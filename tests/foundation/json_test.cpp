/*
 * Feeds short JSON literals through parsing, typed extraction, lenient lookup, writing and
 * merging, and compares the values, return codes and log lines with fixed expectations. The
 * extraction checks share output variables from one call to the next, so their order matters: a
 * value left by one call is the starting point of the next.
 */
#include "foundation/json/json.h"

#include <gtest/gtest.h>

#include "foundation/json/serialization.h"
#include "support/log_capture.h"

namespace {

// A failed parse is reported with its text but does not stop the test, so the caller still gets a
// document to work on.
std::unique_ptr<JSONDocument> Parse(std::string_view text) {
    auto document = std::make_unique<JSONDocument>();
    EXPECT_TRUE(JSONParse(*document, text)) << text;
    return document;
}

TEST(Json, ExtractionChecksTypesAndRangesAndLogsUnderItsLabel) {
    LogCapture log{2};
    const JSONSerialization in{"Item"};
    const auto json = Parse(R"({"max":4294967295,"neg":-1,"real":5.0,"wide":65536,"hex":"7fzz","text":"a\u0000b"})");

    // The non-zero start shows that a refused extraction leaves its output alone.
    std::uint32_t u32 = 1;
    EXPECT_TRUE(in.ExtractUint32(*json, "absent", u32, true));
    EXPECT_EQ(log.Text(), "");
    for (const char* name : {"absent", "neg", "real"}) EXPECT_FALSE(in.ExtractUint32(*json, name, u32, false));
    EXPECT_FALSE(in.ExtractUint32(*Parse("[]"), "inArray", u32, true));
    EXPECT_EQ(u32, 1U);
    EXPECT_TRUE(in.ExtractUint32(*json, "max", u32, false) && u32 == 4294967295);

    long wide = 0;
    std::uint16_t u16 = 1;
    std::uint64_t u64 = 0;
    double real = 0;
    std::string text;
    // 4294967295 is refused here although a 64-bit long could hold it.
    EXPECT_FALSE(in.ExtractLong(*json, "max", wide, false));
    // 65536 is one more than 16 bits can hold.
    EXPECT_TRUE(!in.ExtractUint16(*json, "wide", u16, false) && u16 == 1);
    // The digits before the first bad character are stored even though the call fails, so "7fzz"
    // leaves 0x7F.
    EXPECT_TRUE(!in.ExtractUint64Hex(*json, "hex", u64, false) && u64 == 0x7F);
    EXPECT_TRUE(in.ExtractDouble(*json, "neg", real, false) && real == -1);
    EXPECT_TRUE(in.ExtractString(*json, "text", text, false) && text == "a");
    // Counted before the optional items below, which look up "absent" again.
    for (const char* line :
         {"Item missing field absent", "Item missing field inArray", "Item field real expected type Number",
          "Item field wide value 65536", "Item unable to parse hex as uint64"}) {
        EXPECT_EQ(log.Count(line), 1) << line;
    }

    FcOptionalItem<int> number = 3;
    FcOptionalItem<bool> flag = true;
    // With a last argument of true, absence keeps the old value. With false it empties the item,
    // which still counts as success for the int but as failure for the bool.
    EXPECT_TRUE(in.ExtractInt(*json, "absent", number, true) && number == 3);
    EXPECT_TRUE(!in.ExtractInt(*json, "text", number, false) && number == 3);
    EXPECT_TRUE(in.ExtractInt(*json, "absent", number, false) && !number);
    EXPECT_TRUE(!in.ExtractBool(*json, "absent", flag, false) && !flag);
}

TEST(Json, GettersAreLenientAndTheWriterGivesSixDecimals) {
    const auto json = Parse(R"({"digits":"12x","big":2147483648,"real":1.5,"list":[1e300]})");
    bool ok = true;
    EXPECT_TRUE(JSONGetUnsigned(*json, "digits", &ok) == 12 && !ok);
    EXPECT_TRUE(JSONGetUnsigned(*json, "big", &ok) == 2147483648 && ok);
    // 2147483648 is 2^31, one beyond a signed 32-bit integer, so the result is 0.
    EXPECT_TRUE(JSONGetInteger(*json, "big", &ok) == 0 && !ok);
    EXPECT_EQ(JSONGetString(*json, "big"), "");
    EXPECT_TRUE(JSONGetNode(*json, "list", rapidjson::kObjectType).ObjectEmpty());
    EXPECT_EQ(JSONToString(*Parse(R"({"a":1.5,"b":7})"), true), "{\n    \"a\": 1.500000,\n    \"b\": 7\n}");
    EXPECT_EQ(JSONToString((*json)["real"], false, 2), "1.50");
    EXPECT_GT((*Parse(JSONToString(JSONGetArray(*json, "list"), false)))[0].GetDouble(), 9e299);

    JSONDocument deep;
    // A parser that recursed for each bracket without a limit would run out of stack here.
    EXPECT_FALSE(JSONParse(deep, std::string(1'000'000, '[')));
}

TEST(Json, Merge) {
    // Each row holds the target, the source, whether a change is reported, and the target
    // afterwards. 1.0 equals 1 and stays a real, a replaced member moves to the end, and null is
    // stored rather than deleting the member.
    const std::tuple<const char*, const char*, bool, const char*> cases[] = {
        {R"({"a":1.0})", R"({"a":1})", false, R"({"a":1.000000})"},
        {R"({"a":2,"b":3})", R"({"a":1})", true, R"({"b":3,"a":1})"},
        {R"({"a":{}})", R"({"a":{}})", true, R"({"a":{}})"},
        {R"({"a":{"x":1,"y":2}})", R"({"a":{"y":null}})", true, R"({"a":{"x":1,"y":null}})"},
        {R"({"a":{"x":[1]}})", R"({"a":{"x":[1]}})", false, R"({"a":{"x":[1]}})"},
        {R"({"a":"text"})", R"({"a":{"x":1}})", true, R"({"a":{"x":1}})"},
        {R"({})", R"({"a":5000000000})", true, R"({"a":5000000000})"},
        {R"({})", R"("text")", false, R"({})"},
        {R"([1])", R"({"a":1})", false, R"([1])"},
    };
    for (const auto& [before, source, changed, after] : cases) {
        auto target = Parse(before);
        EXPECT_EQ(JSONPartialMergeObject(target, *Parse(source)), changed) << source;
        EXPECT_EQ(JSONToString(*target, false), after);
    }
}

}  // namespace
