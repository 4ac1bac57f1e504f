#pragma once

#include <string>
#include <vector>

/// Joins a connection's audio to one port of a device, or to a file. A plain value.
struct IClientAudioRoute {
    static constexpr int kLevelAttached = 100;
    static constexpr int kLevelDetached = 0;

    /// The port of a file route, whose device is 0.
    static constexpr int kFilePort = -1;

    /// The device inventory's transaction number under which `devIdx` was learnt.
    int transactNbr = 0;
    int devIdx = 0;
    int portIdx = 0;
    bool isPlayback = false;

    /// Above 0 the route is to be in force, otherwise it is to be removed.
    int level = kLevelDetached;

    /// Empty unless this is a file route.
    std::string fileName = {};

    /// Whether both routes name the same port in the same direction, so that the later replaces the earlier.
    bool Matches(const IClientAudioRoute& other) const {
        return devIdx == other.devIdx && portIdx == other.portIdx && isPlayback == other.isPlayback;
    }

    bool operator==(const IClientAudioRoute&) const = default;
};

using IClientAudioRouteList = std::vector<IClientAudioRoute>;
