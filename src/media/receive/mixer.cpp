#include "media/receive/mixer.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t kMixSlots = 6;
constexpr int kHoldMixes = 20;
constexpr std::uint64_t kMixesPerLevelRefresh = 20;
/// A user at this volume or below is not heard, and adds nothing to a conference's level.
constexpr std::uint16_t kInaudibleVolume = 100;
/// Divisors of the volume, by how far a track's priority is below the highest.
constexpr std::array<int, 4> ducking_factor{1, 3, 10, 100};

struct ap_mix_slot_ {
    const ap_track_* track = nullptr;
    int level = 0;
    int priority = 0;
};

/// Chooses the tracks of one mix. A track that is left out loses its next block, so that its buffer keeps time.
class SlotSelection {
public:
    void Offer(const ap_mix_slot_& candidate) {
        if (used_ < slots_.size()) {
            slots_[used_++] = candidate;
        } else if (candidate.priority > weakest_.priority) {
            Replace(&ap_mix_slot_::priority, candidate);
        } else if (candidate.level > weakest_.level) {
            Replace(&ap_mix_slot_::level, candidate);
        } else {
            Skip(candidate);
            return;
        }
        for (const auto& slot : Chosen()) {
            weakest_.priority = std::min(weakest_.priority, slot.priority);
            weakest_.level = std::min(weakest_.level, slot.level);
        }
    }

    std::span<const ap_mix_slot_> Chosen() const { return std::span{slots_}.first(used_); }

private:
    static constexpr int kHighest = 65535;

    static void Skip(const ap_mix_slot_& slot) { ivpmedia_jitter_bf_skip_next_block(*slot.track->jitterBuffer); }

    /// Evicts the first slot that is the weakest by `measure`. The other measure's minimum is not raised, so it may
    /// belong to a track that has gone; then no slot matches it.
    void Replace(int ap_mix_slot_::*measure, const ap_mix_slot_& candidate) {
        const auto evicted = std::ranges::find(slots_, weakest_.*measure, measure);
        if (evicted == slots_.end()) {
            Skip(candidate);
            return;
        }
        Skip(*evicted);
        *evicted = candidate;
        weakest_.*measure = kHighest;
    }

    std::array<ap_mix_slot_, kMixSlots> slots_;
    std::size_t used_ = 0;
    ap_mix_slot_ weakest_{.level = kHighest, .priority = kHighest};
};

void AddToConferenceLevels(const ap_user_volume_& user, int level) {
    for (const auto& entry : user.entries) {
        if (entry.setting.volume <= kInaudibleVolume) continue;
        entry.conference->levelSum += level;
        ++entry.conference->levelCount;
    }
}

std::uint16_t DuckedVolume(const ap_mix_slot_& slot, int topPriority) {
    const auto below = std::min(static_cast<std::size_t>(topPriority - slot.priority), ducking_factor.size() - 1);
    return static_cast<std::uint16_t>(slot.track->Volume().volume / ducking_factor[below]);
}

}  // namespace

int Mixer::Mix(std::span<const ap_track_> tracks, UserVolumeTable& volumes, std::span<std::int16_t> out) {
    if (topPriority_ > 0 && --holdCounter_ < 1) topPriority_ = 0;

    SlotSelection selection;
    for (const auto& track : tracks) {
        const int level = track.SignalLevel();
        if (track.user) AddToConferenceLevels(*track.user, level);
        if (level < 0) continue;

        const auto [volume, priority] = track.Volume();
        if (volume == 0) {
            // However loud a muted user talks, the slots are for those who are heard.
            ivpmedia_jitter_bf_skip_next_block(*track.jitterBuffer);
            continue;
        }
        if (priority > topPriority_) {
            topPriority_ = priority;
            holdCounter_ = kHoldMixes;
        }
        selection.Offer({&track, level, priority});
    }
    if (mixCount_++ % kMixesPerLevelRefresh == 0) volumes.RefreshConferenceLevels();

    int longest = 0;
    for (const auto& slot : selection.Chosen()) {
        const int size =
            ivpmedia_jitter_bf_read_samples(*slot.track->jitterBuffer, out, DuckedVolume(slot, topPriority_));
        longest = std::max(longest, size);
    }
    return longest;
}
