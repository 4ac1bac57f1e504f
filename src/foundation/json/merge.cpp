/*
 * Merges one JSON object into another. MergeMembers() walks the source and lets MergeMember()
 * build each new value apart from the target, then replaces the member only if that reports a
 * change. Nested objects recurse through the same pair, and the flag that comes back tells the
 * caller whether the target was altered.
 */
#include "foundation/json/json.h"
#include "foundation/log.h"

namespace {

using Allocator = NorvastaMemoryPoolAllocator;

// Declared ahead because the two functions call each other.
bool MergeMembers(JSONValue& target, const JSONValue& source, Allocator& allocator);

/// Works out in `result` what one member of the target becomes. False when it stays as it is.
bool MergeMember(const JSONValue& target, const char* name, const JSONValue& value, JSONValue& result,
                 Allocator& allocator) {
    const auto member = target.FindMember(name);
    const JSONValue* old = member == target.MemberEnd() ? nullptr : &member->value;

    // Works on a copy of the old object: {"a":1} merged with {"b":2} gives {"a":1,"b":2}. If
    // nothing changes, the caller discards the copy.
    if (value.IsObject() && !value.ObjectEmpty() && !target.ObjectEmpty()) {
        result.SetObject();
        if (old && old->IsObject()) result.CopyFrom(*old, allocator);
        return MergeMembers(result, value, allocator);
    }
    // An empty object is not compared but replaces the old value, so a member {"x":1} that is
    // given {} becomes {}. A null is stored as null and removes nothing.
    if (!value.IsObject() && old && *old == value) return false;

    if (value.IsString()) {
        // Copies the text into the target's pool, whereas CopyFrom() may share a constant string.
        result = JSONString(value.GetString(), allocator);
    } else {
        result.CopyFrom(value, allocator);
    }
    return true;
}

bool MergeMembers(JSONValue& target, const JSONValue& source, Allocator& allocator) {
    bool changed = false;
    for (const auto& member : source.GetObject()) {
        const char* name = member.name.GetString();
        JSONValue merged;
        if (!MergeMember(target, name, member.value, merged, allocator)) continue;
        // RemoveMember() fills the gap with the last member, so the order can change: a, b, c with
        // a new value for a becomes c, b, a.
        target.RemoveMember(name);
        target.AddMember(JSONString(name, allocator), merged, allocator);
        changed = true;
    }
    return changed;
}

}  // namespace

bool JSONPartialMergeObject(JSONValue& target, const JSONValue& source, Allocator& allocator) {
    FC_LOG(32, "General", "target:\n" << JSONToString(target, true));
    FC_LOG(32, "General", "source:\n" << JSONToString(source, true));

    if (!target.IsObject() && !target.IsArray()) {
        FC_LOG(2, "General",
               "JSONPartialMergeObject -> Error! 'target' is neither an object or an array!  Type is: "
                   << target.GetType());
        return false;
    }
    if (!source.IsObject() && !source.IsArray()) {
        FC_LOG(2, "General",
               "JSONPartialMergeObject -> Error! 'source' is neither an object or an array! Type is: "
                   << source.GetType());
        return false;
    }
    // An array has no members to merge.
    if (target.IsArray() || source.IsArray() || !MergeMembers(target, source, allocator)) return false;

    FC_LOG(32, "General", "m-target:\n" << JSONToString(target, true));
    return true;
}

bool JSONPartialMergeObject(std::unique_ptr<JSONDocument>& document, const JSONValue& source) {
    if (!JSONPartialMergeObject(*document, source, document->GetAllocator())) return false;
    // References into the old document, such as those from JSONGetNode(), are invalid once it is
    // replaced.
    auto compact = std::make_unique<JSONDocument>();
    compact->CopyFrom(*document, compact->GetAllocator());
    document = std::move(compact);
    return true;
}
