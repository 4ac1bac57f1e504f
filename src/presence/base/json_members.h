#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/json/json_fwd.h"
#include "presence/types/ivp_address.h"

class JSONSerialization;

/// How keys and records write and read their JSON members.
namespace Presence {

/// The last argument of JSONSerialization's readers.
constexpr bool kRequired = false;
constexpr bool kOptional = true;

/// Appends members to a JSON object. Names and texts are copied.
class MemberWriter {
public:
    MemberWriter(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) : object_(object), allocator_(allocator) {}

    MemberWriter& Unsigned(std::string_view name, std::uint32_t number);
    MemberWriter& Signed(std::string_view name, std::int32_t number);
    MemberWriter& Bool(std::string_view name, bool flag);
    MemberWriter& Text(std::string_view name, std::string_view text);

    /// As one hexadecimal number in a text.
    MemberWriter& Address(std::string_view name, IVPAddress address);

    /// Appends an empty object and returns it. The reference holds until the next member is appended.
    JSONValue& Object(std::string_view name);

private:
    MemberWriter& Add(std::string_view name, JSONValue&& value);

    JSONValue& object_;
    NorvastaMemoryPoolAllocator& allocator_;
};

/// Reads a required address.
bool ExtractAddress(const JSONSerialization& js, const JSONValue& object, const char* name, IVPAddress& address);

/// Reads an unsigned number into a field or enumeration of 32 bits, which becomes 0 when that fails.
bool ExtractOrZero(const JSONSerialization& js, const JSONValue& object, const char* name, std::uint32_t& number,
                   bool optional);

template <class Enum>
bool ExtractOrZero(const JSONSerialization& js, const JSONValue& object, const char* name, Enum& value, bool optional) {
    std::uint32_t number = 0;
    const bool read = ExtractOrZero(js, object, name, number, optional);
    value = static_cast<Enum>(number);
    return read;
}

}  // namespace Presence
