#pragma once

#include <string>
#include <string_view>

#include "presence/base/item_data.h"

namespace Presence {

/// What the servers report about a conference or a program.
class ConferenceData : public FcItemData {
public:
    static constexpr std::string_view kTypeName = "Conference";

    explicit ConferenceData(std::string_view name) : name_(name) {}
    ConferenceData(ConferenceData& source, FcItemDataChangeDelegate& delegate);
    ConferenceData(const JSONValue& object, const JSONSerialization& js);

    const std::string& GetName() const { return name_; }
    void SetName(std::string_view name) { Store(name_, name); }

    bool Merge(ConferenceData& update) { return Exchange(update, name_, update.name_); }
    void Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const;
    bool Deserialize(const JSONValue& object, const JSONSerialization& js);

private:
    std::string name_;
};

}  // namespace Presence
