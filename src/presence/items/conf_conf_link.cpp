/*
 * Ties a conference to the program that feeds it and passes changes of the IFB dim level on to the
 * conference, which caches its program flags. Each end is set once and released by
 * TearDownRelationships.
 */
#include "presence/items/conf_conf_link.h"

#include "foundation/log.h"
#include "presence/items/conference.h"
#include "presence/items/link_end.h"

namespace Presence {

bool ConfConfLink::SetConference(const std::shared_ptr<Conference>& conference) {
    return SetLinkEnd(GetItemLock(), conference_, conference);
}

bool ConfConfLink::SetProgram(const std::shared_ptr<Conference>& program) {
    return SetLinkEnd(GetItemLock(), program_, program);
}

void ConfConfLink::SetIFBDimLevel(std::int64_t level) {
    if (!Write(&Data::GetIfbDimLevel, &Data::SetIfbDimLevel, level)) return;
    OnIFBDimLevelChanged();
    UpdateIFBLevel();
}

void ConfConfLink::UpdateIFBLevel() {
    // The program end is not told: a conference derives its flags from links whose key names it as
    // the fed side.
    if (const auto conference = GetConference()) conference->UpdateProgramAndIfbStatus();
}

bool ConfConfLink::Merge(ConferenceConfLinkData& update) {
    if (!MergeData(update)) return false;
    // Reads `update` after the merge, so a change shows only because an accepted merge leaves the
    // former level there.
    if (GetIFBDimLevel() != update.GetIfbDimLevel()) {
        OnIFBDimLevelChanged();
        UpdateIFBLevel();
    }
    return true;
}

void ConfConfLink::TearDownRelationships() {
    FC_LOG(16, "Collections", "TearDownRelationships()" << GetKey().conference << GetKey().program);
    // Keeps the link alive while both ends drop their pointers to it. The ends are cleared last,
    // so the removal hooks can still reach them.
    const auto self = shared_from_this();
    if (const auto conference = GetConference()) conference->RemoveConference(self);
    if (const auto program = GetProgram()) program->RemoveConference(self);
    ExchangeField(conference_, {});
    ExchangeField(program_, {});
}

std::ostream& operator<<(std::ostream& out, const ConfConfLink& link) {
    return out << '[' << link.GetKey() << " confName=\"" << NameOfEnd(link.GetConference()) << "\" progName=\""
               << NameOfEnd(link.GetProgram()) << "\" ifb=" << link.GetIFBDimLevel() << " ]";
}

}  // namespace Presence
