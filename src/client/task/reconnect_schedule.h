#pragma once

#include <cstdint>

/// When, and how often, a connection is dialled again. Everything is counted in cycles of the task loop.
///
/// A countdown for a delay d is drawn from d..2d-1, so that the clients of a failed server do not all return at once.
/// Task loop only.
class ReconnectSchedule {
public:
    static constexpr std::uint32_t kDefaultInitiatedDelay = 6;
    static constexpr std::uint32_t kDefaultAutoDelay = 50;
    static constexpr int kDefaultTries = 20;

    ReconnectSchedule() { ResetReconnectCountDowns(); }

    /// The delay of a reconnection that the application asked for. 0 counts as 1.
    void SetInitiatedReconnectDelayInCycles(std::uint32_t cycles);

    /// The delay after a failure, from which the back-off starts too. 0 counts as 1.
    void SetAutoReconnectDelayInCycles(std::uint32_t cycles);

    /// Draws both countdowns afresh, without back-off.
    void ResetReconnectCountDowns();

    /// Each counts one cycle and returns true when its countdown has run out.
    bool CountDownInitiated();
    bool CountDownAuto();

    /// How often the back-off may double.
    void SetMaxBackoffTries(int tries);

    /// Doubles the back-off delay, if it still may, and draws the automatic countdown from it.
    void BackoffAutoReconnect();
    void ResetBackoff();

    /// Negative for no limit.
    void SetMaxConsecutiveAutoReconnectTries(int tries);

    /// Uses up one try; false when none was left.
    bool CheckAndDecreaseAutoReconnectTriesRemaining();
    void RestoreAutoReconnectTries() { autoReconnectTriesRemaining_ = maxConsecutiveAutoReconnectTries_; }

private:
    std::uint32_t initiatedReconnectDelayInCycles_ = kDefaultInitiatedDelay;
    std::uint32_t initiatedReconnectCountDown_ = 0;
    std::uint32_t autoReconnectDelayInCycles_ = kDefaultAutoDelay;
    std::uint32_t autoReconnectCountDown_ = 0;
    int maxConsecutiveAutoReconnectTries_ = kDefaultTries;
    int autoReconnectTriesRemaining_ = kDefaultTries;
    std::uint32_t backoffDelayInCycles_ = kDefaultAutoDelay;
    int maxBackoffTries_ = 0;
    int backoffTries_ = 0;
};
