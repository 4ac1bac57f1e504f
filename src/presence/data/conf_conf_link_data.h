#pragma once

#include <cstdint>
#include <string_view>

#include "presence/base/item_data.h"

namespace Presence {

/// The IFB dim level that stands for "none", as 0 does.
constexpr std::int64_t kNoIfbDimLevel = 0x80;

/// What the servers report about the link between a conference and a program.
class ConferenceConfLinkData : public FcItemData {
public:
    static constexpr std::string_view kTypeName = "ConfConfLink";

    explicit ConferenceConfLinkData(std::int64_t ifbDimLevel) : ifbDimLevel_(ifbDimLevel) {}
    ConferenceConfLinkData(ConferenceConfLinkData& source, FcItemDataChangeDelegate& delegate);
    ConferenceConfLinkData(const JSONValue& object, const JSONSerialization& js);

    std::int64_t GetIfbDimLevel() const { return ifbDimLevel_; }
    void SetIfbDimLevel(std::int64_t level) { Store(ifbDimLevel_, level); }

    bool Merge(ConferenceConfLinkData& update) { return Exchange(update, ifbDimLevel_, update.ifbDimLevel_); }
    void Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const;
    bool Deserialize(const JSONValue& object, const JSONSerialization& js);

private:
    std::int64_t ifbDimLevel_ = 0;
};

}  // namespace Presence
