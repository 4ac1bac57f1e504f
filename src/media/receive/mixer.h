#pragma once

#include <cstdint>
#include <span>

#include "media/receive/track.h"
#include "media/receive/user_volumes.h"

/// Mixes the six most important tracks that have something to play and are not muted, and ducks those of a lower
/// priority than the highest. Also keeps the conferences' audio levels.
///
/// One thread at a time, while the tracks and volumes cannot change. It does not allocate.
class Mixer {
public:
    /// Adds the mix into `out`. Returns the most bytes that one track gave.
    int Mix(std::span<const ap_track_> tracks, UserVolumeTable& volumes, std::span<std::int16_t> out);

private:
    /// Outlasts its talker by some mixes, so that the others do not swell in every short pause.
    int topPriority_ = 0;
    int holdCounter_ = 0;
    std::uint64_t mixCount_ = 0;
};
