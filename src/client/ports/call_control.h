#pragma once

#include <array>
#include <chrono>

/// What the commands may do to one IVP call. It keeps the call alive while it is held. Any thread.
class CallControl {
public:
    enum Direction : int { Direction_Receive = 0, Direction_Send = 1, Direction_Both = 2 };

    struct SilenceDetection {
        unsigned threshold = 0;
        unsigned adaptivePeriod = 0;
        unsigned signalLevelInDb = 0;
        unsigned silenceLevelInDb = 0;
        bool detection = false;
        bool suppression = false;
        bool codecSuppression = false;
    };

    /// Passed on in this order to the call's audio driver, which alone gives the values a meaning.
    struct EchoCancelUpdate {
        std::array<bool, 2> switches = {};
        std::array<int, 6> values = {};
    };

    virtual ~CallControl() = default;

    /// The time since the call was created.
    virtual std::chrono::milliseconds GetAge() const = 0;

    virtual void PauseMedia(Direction direction) = 0;
    virtual void ResumeMedia(Direction direction) = 0;
    virtual void SetSilenceDetectParameters(const SilenceDetection& parameters) = 0;
    virtual void SetInputGain(short gain) = 0;
    virtual void SetOutputGain(short gain) = 0;
    virtual void SetInputGainOffset(short offset) = 0;
    virtual void SetOutputGainOffset(short offset) = 0;
    virtual void ResetEchoCancel(int value) = 0;
    virtual void UpdateEchoCancel(const EchoCancelUpdate& update) = 0;
    virtual void SetFFTDetectionParameters(bool enable) = 0;
};
