/*
 * Gathers device ids and call tokens from streams that have ended. It reads the stream's format
 * and routes, so it has to run before Reset wipes them.
 */
#include "audio/routing/stream_clean_up.h"

#include <algorithm>

void AudioStreamCleanUpInfo::AddTerminatedAudioStreamConfig(const AudioStreamConfig& stream) {
    (captureDeviceId < 0 ? captureDeviceId : playbackDeviceId) = stream.format.deviceId;
    for (const bool playback : {false, true}) {
        stream.WithRoutes(playback, [&](const AudioStreamConfig::RouteTable& routes) {
            const int ports = playback ? stream.format.outputChannels : stream.format.inputChannels;
            for (int port = 0; port < ports; ++port) {
                // Two calls with tokens 5 and 7 and two empty ports leave 5, 7 and a single 0, in
                // the order met.
                const ConnectionToken token = routes.at(port) ? routes.at(port)->token : 0;
                if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(token);
            }
        });
    }
}

int AudioStreamCleanUpInfo::GetDeviceId(AudioStreamConfig::StreamDirection direction) const {
    if (direction == AudioStreamConfig::StreamDirection::Capture) return captureDeviceId;
    return direction == AudioStreamConfig::StreamDirection::Playback ? playbackDeviceId : -1;
}
