#include "presence/base/key_values.h"

#include "foundation/json/json.h"
#include "presence/base/json_members.h"

std::string FCKeyValues::GetString(std::string_view key) const {
    const auto entry = entries_.find(key);
    return entry == entries_.end() ? std::string{} : entry->second;
}

std::string FCKeyValues::AsString() const {
    std::string text = "{";
    const char* separator = "";
    for (const auto& [key, value] : entries_) {
        text.append(separator).append(key).append(":").append(value);
        separator = ", ";
    }
    return text + '}';
}

void FCKeyValues::Serialize(JSONValue& value, NorvastaMemoryPoolAllocator& allocator) const {
    Presence::MemberWriter members{value.SetObject(), allocator};
    for (const auto& [key, text] : entries_) members.Text(key, text);
}

void FCKeyValues::Deserialize(const JSONValue& value) {
    entries_.clear();
    if (!value.IsObject()) return;
    for (const auto& member : value.GetObject()) {
        if (member.value.IsString()) entries_[member.name.GetString()] = member.value.GetString();
    }
}

void FCKeyValues::DeserializeFromRecord(const JSONValue& record) {
    Deserialize(JSONGetNode(record, "kvp", rapidjson::kObjectType));
}
