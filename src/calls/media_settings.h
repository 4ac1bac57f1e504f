#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "calls/connection_param.h"

/// How a call treats its audio. The initial values are the defaults; times are in ms.
struct MediaSettings {
    std::uint16_t jitterBufferMinimum = 0;
    std::uint16_t jitterBufferExpected = 20;
    std::uint16_t jitterBufferMaximum = 80;
    std::uint16_t jitterBufferReduceWaitingPeriod = 300;  ///< In packets.
    bool jitterBufferReduceByAutoDelete = true;

    bool silenceDetection = false;
    bool silenceSuppression = false;
    bool codecSilenceSuppression = false;
    std::uint16_t silenceDetectionThreshold = 0;  ///< 0 adapts to the noise floor.
    std::uint16_t adaptivePeriod = 800;
    std::uint16_t signalDeadband = 10;
    std::uint16_t silenceDeadband = 400;

    bool voiceActivityDetection = false;
    bool automaticGainControl = false;
    bool noiseFilter = false;
    bool echoCancel = false;  ///< For a driver to read; the call itself cancels no echo.
    bool packetEnergyAlwaysNonZero = false;
};

/// The audio in one packet of a call. What a "frame" is depends on the codec. Nothing for an unknown family.
std::optional<std::chrono::milliseconds> PacketDuration(std::uint16_t codecFamily, std::uint16_t framesPerPacket,
                                                        std::uint16_t frameTime, IVPConnectionType type);
