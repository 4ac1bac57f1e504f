/*
 * Reads typed fields out of JSON objects and logs what is missing or of the wrong type. Extract()
 * finds the member through FieldValueByName() and passes it to Convert(), which picks the rule for
 * the type at compile time. The overload for FcOptionalItem first decides what an absent field
 * means, then uses the plain one.
 */
#include "foundation/json/serialization.h"

#include <limits>
#include <type_traits>

#include "foundation/json/json.h"
#include "foundation/log.h"
#include "foundation/strings.h"

// `object` must be a JSON object, which Extract() checks beforehand. The pointer holds as long as
// the object is unchanged.
const JSONValue* JSONSerialization::FieldValueByName(const JSONValue& object, const char* name, bool optional) const {
    if (const auto member = object.FindMember(name); member != object.MemberEnd()) return &member->value;
    if (!optional) LogMissingField(name);
    return nullptr;
}

void JSONSerialization::LogMissingField(const char* name) const {
    FC_LOG(2, "General", label_ << " missing field " << name);
}

void JSONSerialization::LogWrongType(const char* name, const std::string& expectedType) const {
    FC_LOG(2, "General", label_ << " field " << name << " expected type " << expectedType);
}

template <class T>
bool JSONSerialization::Convert(const JSONValue& value, const char* name, T& out) const {
    const auto expect = [&](bool matches, const char* type) {
        if (!matches) LogWrongType(name, type);
        return matches;
    };

    // The order of the branches matters: std::uint64_t and bool also count as unsigned, and double
    // as signed, so they must be caught before those general cases.
    if constexpr (std::is_same_v<T, std::uint64_t>) {
        if (!expect(value.IsString(), "String")) return false;
        bool ok = false;
        // Read in base 16, so "10" gives 16.
        out = AsUnsigned64(value.GetString(), 16, &ok);
        if (!ok) FC_LOG(2, "General", label_ << " unable to parse " << name << " as uint64");
        return ok;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!expect(value.IsBool(), "Bool")) return false;
        out = value.GetBool();
    } else if constexpr (std::is_same_v<T, double>) {
        // Integers are taken too: 3 gives 3.0.
        if (!expect(value.IsDouble() || value.IsInt64(), "Double")) return false;
        out = value.GetDouble();
    } else if constexpr (std::is_unsigned_v<T>) {
        if (!expect(value.IsUint(), "Number")) return false;
        // For a 16-bit field, 70000 passes IsUint() but exceeds 65535 and is refused.
        if (value.GetUint() > std::numeric_limits<T>::max()) {
            FC_LOG(2, "General",
                   label_ << " field " << name << " value " << value.GetUint() << " is outside the valid range");
            return false;
        }
        out = static_cast<T>(value.GetUint());
    } else if constexpr (std::is_signed_v<T>) {
        // IsInt() means 32 bits, for `long` as well, so 3000000000 is refused.
        if (!expect(value.IsInt(), "Number")) return false;
        out = value.GetInt();
    } else {
        if (!expect(value.IsString(), "String")) return false;
        // For `const char*` the result points into the JSON value and lives no longer than that.
        out = value.GetString();
    }
    return true;
}

template <class T>
bool JSONSerialization::Extract(const JSONValue& object, const char* name, T& out, bool optional) const {
    if (!object.IsObject()) {
        LogMissingField(name);
        return false;
    }
    const auto* value = FieldValueByName(object, name, optional);
    // `optional` covers absence only: a field that is there with the wrong type still fails. When
    // an optional field is absent, `out` keeps its value.
    return value ? Convert(*value, name, out) : optional;
}

template <class T>
bool JSONSerialization::Extract(const JSONValue& object, const char* name, FcOptionalItem<T>& out,
                                bool keepWhenAbsent) const {
    if (object.IsObject() && !object.HasMember(name)) {
        if (keepWhenAbsent) return true;
        out.reset();
        // The item is emptied either way, but for bool and double an absent field gives false,
        // without a log line.
        return !std::is_same_v<T, bool> && !std::is_same_v<T, double>;
    }
    // A local value, so that a failed conversion leaves `out` as it was. A null field fails here
    // too.
    T value{};
    if (!Extract<T>(object, name, value, false)) return false;
    out = std::move(value);
    return true;
}

// The template bodies are in this source file, so other files can link only against the types
// listed below; a new type needs a line of its own.
#define INSTANTIATE_EXTRACT(...)                                                                                       \
    template bool JSONSerialization::Extract<__VA_ARGS__>(const JSONValue&, const char*, __VA_ARGS__&, bool) const;    \
    template bool JSONSerialization::Extract<__VA_ARGS__>(const JSONValue&, const char*, FcOptionalItem<__VA_ARGS__>&, \
                                                          bool) const

INSTANTIATE_EXTRACT(std::uint64_t);
INSTANTIATE_EXTRACT(std::uint32_t);
INSTANTIATE_EXTRACT(std::uint16_t);
INSTANTIATE_EXTRACT(int);
INSTANTIATE_EXTRACT(long);
INSTANTIATE_EXTRACT(double);
INSTANTIATE_EXTRACT(bool);
INSTANTIATE_EXTRACT(std::string);
INSTANTIATE_EXTRACT(const char*);
