/// The threads that stand in for a device's callbacks in the simulation driver.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "audio/routing/stream_config.h"
#include "audio/simulation/simulation_codec.h"

/// The most samples in a period: what one frame holds.
inline constexpr int kMaxSimulatedFrames = (kFrameCapacity - kMediaHeaderSize) / sizeof(std::int16_t);

/// Calls `process` once per period of the stream, on a thread of its own, until it is destroyed. The deadlines are
/// absolute: a late period is made up for, so the average rate is exact.
class SimulAction {
public:
    using Process = std::function<void(const AudioStreamConfig::Period&)>;

    SimulAction(std::string name, AudioStreamConfig& stream, Process process);

private:
    void Run(const std::stop_token& stop);

    std::string name_;
    AudioStreamConfig& stream_;
    Process process_;
    std::jthread thread_;  ///< Last, so that it is joined first.
};

/// Feeds each routed call a square wave as loud as the block that `codec` will send in its place.
std::unique_ptr<SimulAction> StartCaptureAction(AudioStreamConfig& stream, const SimulAudioCodec& codec);

/// Reads the mix of each routed call, and writes one character per period to the route's file: the smallest magnitude
/// in the period as a digit, or '#' from 10 up.
std::unique_ptr<SimulAction> StartPlaybackAction(AudioStreamConfig& stream);
