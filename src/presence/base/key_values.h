#pragma once

#include <map>
#include <string>
#include <string_view>

#include "foundation/json/json_fwd.h"

/// The free text properties of a participant or a server, in byte order of their names. A plain value.
class FCKeyValues {
public:
    std::string& operator[](const std::string& key) { return entries_[key]; }

    /// Empty when the key is absent.
    std::string GetString(std::string_view key) const;

    /// One line, as in "{a:1, b:x}".
    std::string AsString() const;

    /// Makes `value` an object of strings.
    void Serialize(JSONValue& value, NorvastaMemoryPoolAllocator& allocator) const;

    /// Replaces the entries with the string members of `value`.
    void Deserialize(const JSONValue& value);

    /// Replaces the entries with those of the member "kvp" of a record's JSON form; with none when it is absent.
    void DeserializeFromRecord(const JSONValue& record);

private:
    std::map<std::string, std::string, std::less<>> entries_;
};
