#pragma once

#include <string>

#include "foundation/json/json_fwd.h"
#include "presence/types/keys.h"

class JSONSerialization;

/// The JSON form of keys: the member "id", a number for a single key and the KeyText for a link key.
namespace Presence {

/// The id in hexadecimal; for a link, both ids joined by "-".
std::string KeyText(ParticipantKey key);
std::string KeyText(ServerKey key);
std::string KeyText(ConferenceKey key);
std::string KeyText(const ConferenceConfLinkKey& key);
std::string KeyText(const ParticipantConfLinkKey& key);

/// Defined for the five key types.
template <class Key>
void Serialize(const Key& key, JSONValue& object, NorvastaMemoryPoolAllocator& allocator);

/// Defined for the five key types. When a link key fails to read, a half that was converted stays stored.
template <class Key>
bool Extract(const JSONSerialization& js, const JSONValue& object, Key& key);

}  // namespace Presence
