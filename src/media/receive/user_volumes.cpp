/*
 * Reduces the settings that a user has in several conferences to one volume and priority, and
 * smooths a level for each conference. A change recomputes the result from the user's whole list
 * of entries, so removing the loudest lets the next one through. Entries point into the conference
 * map, whose nodes keep their address when others are added.
 */
#include "media/receive/user_volumes.h"

#include <algorithm>

namespace {

UserVolume Recompute(ap_user_volume_& user) {
    user.resulting = {.volume = 0, .priority = 0};
    for (const auto& entry : user.entries) {
        // An entry at volume 0 lends no priority either: volume/priority pairs of 50/1, 0/9 and
        // 30/4 result in 50/4, each maximum taken on its own.
        if (entry.setting.volume == 0) continue;
        user.resulting.volume = std::max(user.resulting.volume, entry.setting.volume);
        user.resulting.priority = std::max(user.resulting.priority, entry.setting.priority);
    }
    user.resulting.priority = static_cast<std::uint16_t>(user.resulting.priority);
    return user.resulting;
}

}  // namespace

UserVolume UserVolumeTable::Set(std::uint32_t userId, std::uint64_t conferenceId, UserVolume setting) {
    // Conference ids that agree in their low 32 bits share one level, while the user's entries are
    // told apart by the whole id.
    auto& conference = conferences_[static_cast<std::uint32_t>(conferenceId)];
    if (setting.volume == 0) conference.Silence();

    auto& user = users_[userId];
    const auto entry = std::ranges::find(user.entries, conferenceId, &ap_user_conf_entry_::conferenceId);
    if (entry != user.entries.end()) {
        entry->setting = setting;
    } else {
        user.entries.push_back({conferenceId, &conference, setting});
    }
    return Recompute(user);
}

std::optional<UserVolume> UserVolumeTable::Remove(std::uint32_t userId, std::uint64_t conferenceId) {
    const auto user = users_.find(userId);
    if (user == users_.end()) return std::nullopt;

    auto& entries = user->second.entries;
    const auto entry = std::ranges::find(entries, conferenceId, &ap_user_conf_entry_::conferenceId);
    if (entry != entries.end()) {
        entry->conference->Silence();
        entries.erase(entry);
    }
    // Copied out before the record may be erased. With no entry for this conference, the values
    // come out as they were.
    const UserVolume resulting = Recompute(user->second);
    if (entries.empty()) users_.erase(user);
    return resulting;
}

const ap_user_volume_* UserVolumeTable::Find(std::uint32_t userId) const {
    const auto user = users_.find(userId);
    return user == users_.end() ? nullptr : &user->second;
}

std::vector<std::uint32_t> UserVolumeTable::UserIds() const {
    std::vector<std::uint32_t> ids;
    ids.reserve(users_.size());
    for (const auto& user : users_) ids.push_back(user.first);
    return ids;
}

std::uint16_t UserVolumeTable::ConferenceLevel(std::uint32_t conferenceId) const {
    const auto conference = conferences_.find(conferenceId);
    return conference == conferences_.end() ? 0 : conference->second.level.load();
}

void UserVolumeTable::RefreshConferenceLevels() {
    for (auto& [id, conference] : conferences_) {
        // Without new samples the level holds, and a division by zero is avoided. Level 100 with a
        // sum of 600 over 3 samples becomes (100 + 200) / 2 = 150.
        if (conference.levelCount == 0) continue;
        conference.level =
            static_cast<std::uint16_t>((conference.level + conference.levelSum / conference.levelCount) / 2);
        conference.levelSum = 0;
        conference.levelCount = 0;
    }
}
