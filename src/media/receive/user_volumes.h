#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "media/media_processor.h"

/// The audio level of one conference. The mixer writes it.
struct ap_conf_volume_ {
    std::atomic<std::uint16_t> level = 0;
    std::int64_t levelSum = 0;  ///< Since the last refresh.
    std::int64_t levelCount = 0;

    void Silence() {
        level = 0;
        levelSum = 0;
    }
};

/// How loud one user is in one conference.
struct ap_user_conf_entry_ {
    std::uint64_t conferenceId = 0;
    ap_conf_volume_* conference = nullptr;
    UserVolume setting;
};

struct ap_user_volume_ {
    UserVolume resulting;
    std::vector<ap_user_conf_entry_> entries;
};

/// The volumes that the local user has given to remote users, and the levels of their conferences.
/// Its owner locks. A record keeps its address for as long as it exists.
class UserVolumeTable {
public:
    /// Returns the user's resulting values.
    UserVolume Set(std::uint32_t userId, std::uint64_t conferenceId, UserVolume setting);

    /// Returns the user's resulting values, both 0 once the record has gone with its last entry; nothing when there
    /// was no record.
    std::optional<UserVolume> Remove(std::uint32_t userId, std::uint64_t conferenceId);

    const ap_user_volume_* Find(std::uint32_t userId) const;
    std::vector<std::uint32_t> UserIds() const;

    std::uint16_t ConferenceLevel(std::uint32_t conferenceId) const;

    /// Moves each level halfway to the mean of what was summed since the last time.
    void RefreshConferenceLevels();

private:
    std::map<std::uint32_t, ap_user_volume_> users_;
    std::map<std::uint32_t, ap_conf_volume_> conferences_;  ///< By the low half of the id. Never shrinks.
};
