#include "presence/base/json_members.h"

#include "foundation/json/json.h"
#include "foundation/json/serialization.h"
#include "foundation/strings.h"

namespace Presence {

MemberWriter& MemberWriter::Unsigned(std::string_view name, std::uint32_t number) {
    return Add(name, JSONValue{number});
}

MemberWriter& MemberWriter::Signed(std::string_view name, std::int32_t number) {
    return Add(name, JSONValue{number});
}

MemberWriter& MemberWriter::Bool(std::string_view name, bool flag) {
    return Add(name, JSONValue{flag});
}

MemberWriter& MemberWriter::Text(std::string_view name, std::string_view text) {
    return Add(name, JSONString(text, allocator_));
}

MemberWriter& MemberWriter::Address(std::string_view name, IVPAddress address) {
    return Text(name, UInt64ToString(address.value, 16));
}

JSONValue& MemberWriter::Object(std::string_view name) {
    Add(name, JSONValue{rapidjson::kObjectType});
    return (object_.MemberEnd() - 1)->value;
}

MemberWriter& MemberWriter::Add(std::string_view name, JSONValue&& value) {
    object_.AddMember(JSONString(name, allocator_), std::move(value), allocator_);
    return *this;
}

bool ExtractAddress(const JSONSerialization& js, const JSONValue& object, const char* name, IVPAddress& address) {
    return js.ExtractUint64Hex(object, name, address.value, kRequired);
}

bool ExtractOrZero(const JSONSerialization& js, const JSONValue& object, const char* name, std::uint32_t& number,
                   bool optional) {
    number = 0;
    return js.ExtractUint32(object, name, number, optional);
}

}  // namespace Presence
