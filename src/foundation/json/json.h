/// JSON values, lenient getters, the text writer and a merge. Stateless; callers guard the values that they share.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/json/json_fwd.h"

/// rapidjson's pool, in chunks of 16 KiB with their header: most documents here are small.
class NorvastaMemoryPoolAllocator : public rapidjson::MemoryPoolAllocator<> {
public:
    NorvastaMemoryPoolAllocator() : MemoryPoolAllocator(16360) {}
};

/// Parses outside text, without recursion, so that no nesting can overflow the stack. False when it is not JSON.
bool JSONParse(JSONDocument& document, std::string_view text);

/// A string value that holds a copy of `text`.
JSONValue JSONString(std::string_view text, NorvastaMemoryPoolAllocator& allocator);

/// Each getter gives zero, false or nothing, with `ok` false, when `object` has no such member of that kind. The
/// numeric ones also read a decimal string.
std::string JSONGetString(const JSONValue& object, std::string_view name, bool* ok = nullptr);
bool JSONGetBool(const JSONValue& object, std::string_view name, bool* ok = nullptr);
std::uint32_t JSONGetUnsigned(const JSONValue& object, std::string_view name, bool* ok = nullptr);
std::uint64_t JSONGetUnsigned64(const JSONValue& object, std::string_view name, bool* ok = nullptr);
int JSONGetInteger(const JSONValue& object, std::string_view name, bool* ok = nullptr);
/// On failure an empty array if one was asked for, else an empty object.
const JSONValue& JSONGetNode(const JSONValue& object, std::string_view name, rapidjson::Type type, bool* ok = nullptr);
const JSONValue& JSONGetArray(const JSONValue& object, std::string_view name, bool* ok = nullptr);

/// Stands for six decimals.
inline constexpr unsigned kJSONDefaultPrecision = 324;

/// `pretty` indents by four spaces. `precision` is the number of decimals of a double.
std::string JSONToString(const JSONValue& value, bool pretty, unsigned precision = kJSONDefaultPrecision);

/// Merges the members of `source` into `target`, objects member by member. True when the target changed.
bool JSONPartialMergeObject(JSONValue& target, const JSONValue& source, NorvastaMemoryPoolAllocator& allocator);
/// The same; a changed document is replaced by a copy, which frees the values that the merge discarded.
bool JSONPartialMergeObject(std::unique_ptr<JSONDocument>& document, const JSONValue& source);
