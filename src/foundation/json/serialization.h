#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "foundation/json/json_fwd.h"

/// A value that may be unset.
template <class T>
using FcOptionalItem = std::optional<T>;

/// Reads typed members of a JSON object, and logs under its label each one that is missing or mistyped. Any thread.
///
/// Each Extract function takes a plain destination or an FcOptionalItem of it. With a plain one an absent member is a
/// success only when `optional`. With an item the flag means "keep when absent": without it an absent member unsets
/// the item. That is a success, but for a boolean or a double.
class JSONSerialization {
public:
    explicit JSONSerialization(std::string label) : label_(std::move(label)) {}

    /// A string of hexadecimal digits. The plain form stores the leading digits of a malformed one too.
    template <class Out>
    bool ExtractUint64Hex(const JSONValue& object, const char* name, Out& out, bool optional) const {
        return Extract<std::uint64_t>(object, name, out, optional);
    }
    template <class Out>
    bool ExtractUint32(const JSONValue& object, const char* name, Out& out, bool optional) const {
        return Extract<std::uint32_t>(object, name, out, optional);
    }
    template <class Out>
    bool ExtractUint16(const JSONValue& object, const char* name, Out& out, bool optional) const {
        return Extract<std::uint16_t>(object, name, out, optional);
    }
    template <class Out>
    bool ExtractInt(const JSONValue& object, const char* name, Out& out, bool optional) const {
        return Extract<int>(object, name, out, optional);
    }
    /// Takes the signed 32-bit range only.
    template <class Out>
    bool ExtractLong(const JSONValue& object, const char* name, Out& out, bool optional) const {
        return Extract<long>(object, name, out, optional);
    }
    template <class Out>
    bool ExtractDouble(const JSONValue& object, const char* name, Out& out, bool optional) const {
        return Extract<double>(object, name, out, optional);
    }
    template <class Out>
    bool ExtractBool(const JSONValue& object, const char* name, Out& out, bool optional) const {
        return Extract<bool>(object, name, out, optional);
    }
    template <class Out>
    bool ExtractString(const JSONValue& object, const char* name, Out& out, bool optional) const {
        return Extract<std::string>(object, name, out, optional);
    }
    /// `out` points into the JSON value.
    bool ExtractStringRef(const JSONValue& object, const char* name, const char*& out, bool optional) const {
        return Extract<const char*>(object, name, out, optional);
    }

    /// Null when absent, which is logged unless `optional`. `object` must be an object.
    const JSONValue* FieldValueByName(const JSONValue& object, const char* name, bool optional) const;
    void LogMissingField(const char* name) const;
    void LogWrongType(const char* name, const std::string& expectedType) const;

private:
    template <class T>
    bool Extract(const JSONValue& object, const char* name, T& out, bool optional) const;
    template <class T>
    bool Extract(const JSONValue& object, const char* name, FcOptionalItem<T>& out, bool keepWhenAbsent) const;

    /// The rule of each destination type.
    template <class T>
    bool Convert(const JSONValue& value, const char* name, T& out) const;

    std::string label_;
};
