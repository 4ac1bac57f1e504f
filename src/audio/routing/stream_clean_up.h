/// The calls that lost their device when a driver's streams ended by themselves. A plain value.
#pragma once

#include <vector>

#include "audio/routing/stream_config.h"

struct AudioStreamCleanUpInfo {
    /// Notes the stream's device, the first as the capture and the second as the playback device, and its calls.
    void AddTerminatedAudioStreamConfig(const AudioStreamConfig& stream);

    /// -1 when there is none.
    int GetDeviceId(AudioStreamConfig::StreamDirection direction) const;

    std::vector<ConnectionToken> tokens;  ///< Each once; 0 stands for the empty ports.
    int captureDeviceId = -1;
    int playbackDeviceId = -1;
};
