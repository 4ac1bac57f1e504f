#pragma once

#include <cstdint>
#include <string_view>

#include "presence/base/item_data.h"
#include "presence/types/enums.h"

namespace Presence {

/// What the servers report about one participant's membership of one conference.
class ParticipantConfLinkData : public FcItemData {
public:
    static constexpr std::string_view kTypeName = "ParticipantConfLink";

    struct Fields {
        confrequest_t status = confrequest_t::Leave;
        std::int64_t ifbDimLevel = 0;
        bool callSet = false;
        bool rmkToggleBit = false;
        std::uint32_t conferenceEvents = 0;
    };

    ParticipantConfLinkData(confrequest_t status, std::int64_t ifbDimLevel, bool callSet, bool rmkToggleBit)
        : fields_{status, ifbDimLevel, callSet, rmkToggleBit} {}
    ParticipantConfLinkData(ParticipantConfLinkData& source, FcItemDataChangeDelegate& delegate);
    ParticipantConfLinkData(const JSONValue& object, const JSONSerialization& js);

    const Fields& GetFields() const { return fields_; }
    confrequest_t GetStatus() const { return fields_.status; }
    std::int64_t GetIfbDimLevel() const { return fields_.ifbDimLevel; }
    bool IsCallSet() const { return fields_.callSet; }
    bool GetRmkToggleBit() const { return fields_.rmkToggleBit; }
    std::uint32_t GetConferenceEvents() const { return fields_.conferenceEvents; }

    void SetStatus(confrequest_t status) { Store(fields_.status, status); }
    void SetIfbDimLevel(std::int64_t level) { Store(fields_.ifbDimLevel, level); }
    void SetCallSet(bool set) { Store(fields_.callSet, set); }
    void SetRmkToggleBit(bool bit) { Store(fields_.rmkToggleBit, bit); }
    void SetConferenceEvents(std::uint32_t events) { Store(fields_.conferenceEvents, events); }

    /// The update keeps its events.
    bool Merge(ParticipantConfLinkData& update);
    void Serialize(JSONValue& object, NorvastaMemoryPoolAllocator& allocator) const;
    bool Deserialize(const JSONValue& object, const JSONSerialization& js);

private:
    Fields fields_;
};

}  // namespace Presence
