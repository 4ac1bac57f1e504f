/*
 * Wraps rapidjson for parsing, lenient reads and text output. The getters go through Find(), which
 * tests a member's kind before it is read and sets `ok`; the numeric ones share GetNumber(), which
 * also takes numbers held in strings. JSONToString() sends a value through Write(), whose writer
 * formats doubles itself.
 */
#include "foundation/json/json.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "foundation/strings.h"

namespace {

/// A rapidjson writer that gives doubles a fixed number of decimals.
template <class Base>
class FixedDecimalsWriter : public Base {
public:
    FixedDecimalsWriter(rapidjson::StringBuffer& out, int decimals) : Base(out), decimals_(decimals) {}

    // Hides the base's Double() rather than overriding it: Accept() is a template and calls the
    // writer by its own type. RawValue() still adds commas and indentation. With six decimals, 0.5
    // becomes 0.500000.
    bool Double(double value) {
        std::array<char, 100> text{};
        // A number too long for that is written with an exponent, not cut.
        if (std::snprintf(text.data(), text.size(), "%.*f", decimals_, value) >= static_cast<int>(text.size())) {
            // For example, 1e300 with six decimals needs 308 characters, while the buffer holds 99
            // and a terminator.
            std::snprintf(text.data(), text.size(), "%.17g", value);
        }
        return Base::RawValue(text.data(), std::strlen(text.data()), rapidjson::kNumberType);
    }

private:
    int decimals_;
};

template <class Base>
std::string Write(const JSONValue& value, int decimals) {
    rapidjson::StringBuffer text;
    FixedDecimalsWriter<Base> writer{text, decimals};
    value.Accept(writer);
    return {text.GetString(), text.GetSize()};
}

/// The member, if it is there and `accept` takes it. `ok` says which.
template <class Accept>
const JSONValue* Find(const JSONValue& object, std::string_view name, bool* ok, Accept accept) {
    const JSONValue* found = nullptr;
    // FindMember() may be called on an object only; rapidjson asserts otherwise.
    if (object.IsObject()) {
        const auto member = object.FindMember(std::string{name});
        if (member != object.MemberEnd() && accept(member->value)) found = &member->value;
    }
    if (ok) *ok = found != nullptr;
    return found;
}

// For a 32-bit unsigned number, 5 and "5" both give 5, while -5 and 5.0 fail the test in Find()
// and give zero. For a string, Find() has set `ok` to true by then, and `parse` is handed the same
// pointer for its own verdict.
template <class Number, class Parse>
Number GetNumber(const JSONValue& object, std::string_view name, bool* ok, Parse parse) {
    const auto* value = Find(object, name, ok, [](const JSONValue& v) { return v.IsString() || v.Is<Number>(); });
    if (!value) return 0;
    return value->IsString() ? static_cast<Number>(parse(value->GetString(), 10, ok)) : value->template Get<Number>();
}

}  // namespace

// The copy gives rapidjson terminated text, which a view does not promise. A failed parse leaves
// the document null, not with its former content.
bool JSONParse(JSONDocument& document, std::string_view text) {
    return !document.Parse<rapidjson::kParseIterativeFlag>(std::string{text}).HasParseError();
}

JSONValue JSONString(std::string_view text, NorvastaMemoryPoolAllocator& allocator) {
    // An empty view may have a null data pointer, so a literal takes its place.
    return JSONValue{text.empty() ? "" : text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator};
}

std::string JSONGetString(const JSONValue& object, std::string_view name, bool* ok) {
    const auto* value = Find(object, name, ok, [](const JSONValue& v) { return v.IsString(); });
    return value ? value->GetString() : "";
}

bool JSONGetBool(const JSONValue& object, std::string_view name, bool* ok) {
    const auto* value = Find(object, name, ok, [](const JSONValue& v) { return v.IsBool(); });
    return value && value->GetBool();
}

std::uint32_t JSONGetUnsigned(const JSONValue& object, std::string_view name, bool* ok) {
    return GetNumber<std::uint32_t>(object, name, ok, AsUnsigned);
}

std::uint64_t JSONGetUnsigned64(const JSONValue& object, std::string_view name, bool* ok) {
    return GetNumber<std::uint64_t>(object, name, ok, AsInt64);
}

int JSONGetInteger(const JSONValue& object, std::string_view name, bool* ok) {
    return GetNumber<int>(object, name, ok, AsInteger);
}

// The reference points into `object` and holds until that is changed or destroyed; the two
// fallbacks are static and shared. rapidjson has separate types for true and false, so asking for
// one does not find the other.
const JSONValue& JSONGetNode(const JSONValue& object, std::string_view name, rapidjson::Type type, bool* ok) {
    static const JSONValue emptyArray{rapidjson::kArrayType};
    static const JSONValue emptyObject{rapidjson::kObjectType};
    if (const auto* value = Find(object, name, ok, [type](const JSONValue& v) { return v.GetType() == type; })) {
        return *value;
    }
    return type == rapidjson::kArrayType ? emptyArray : emptyObject;
}

const JSONValue& JSONGetArray(const JSONValue& object, std::string_view name, bool* ok) {
    return JSONGetNode(object, name, rapidjson::kArrayType, ok);
}

std::string JSONToString(const JSONValue& value, bool pretty, unsigned precision) {
    // The default is a marker, not a count. A precision of 2 writes 0.5 as 0.50.
    const int decimals = precision == kJSONDefaultPrecision ? 6 : static_cast<int>(precision);
    return pretty ? Write<rapidjson::PrettyWriter<rapidjson::StringBuffer>>(value, decimals)
                  : Write<rapidjson::Writer<rapidjson::StringBuffer>>(value, decimals);
}
