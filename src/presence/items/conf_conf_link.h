#pragma once

#include <iosfwd>
#include <memory>

#include "presence/base/item.h"
#include "presence/data/conf_conf_link_data.h"
#include "presence/types/keys.h"

namespace Presence {

class Conference;

/// Says that a program feeds a conference. The link and its two ends hold each other until TearDownRelationships.
/// Any thread.
class ConfConfLink : public FcItem<ConferenceConfLinkKey, ConferenceConfLinkData>,
                     public std::enable_shared_from_this<ConfConfLink> {
public:
    ConfConfLink(const ConferenceConfLinkKey& key, ConferenceConfLinkData& data) : FcItem(key, data) {}

    /// Null, or another end than the one already set, is refused.
    bool SetConference(const std::shared_ptr<Conference>& conference);
    bool SetProgram(const std::shared_ptr<Conference>& program);
    std::shared_ptr<Conference> GetConference() const { return ReadField(conference_); }
    std::shared_ptr<Conference> GetProgram() const { return ReadField(program_); }

    std::int64_t GetIFBDimLevel() const { return Read(&Data::GetIfbDimLevel); }
    bool IsIFBDimLevelSet() const { return (GetIFBDimLevel() & ~kNoIfbDimLevel) != 0; }
    void SetIFBDimLevel(std::int64_t level);

    /// Has the conference recompute its program flags.
    void UpdateIFBLevel();

    bool Merge(ConferenceConfLinkData& update) override;

    /// Takes the link out of both ends and lets go of them.
    void TearDownRelationships();

protected:
    virtual void OnIFBDimLevelChanged() = 0;

private:
    std::shared_ptr<Conference> conference_;
    std::shared_ptr<Conference> program_;
};

std::ostream& operator<<(std::ostream& out, const ConfConfLink& link);

}  // namespace Presence
