/*
 * Works out how many cycles pass before a connection is tried again, and whether another automatic
 * try is allowed. Setters clamp a delay and draw a countdown from it, which is then counted down
 * to 0. The back-off replaces the automatic countdown with a longer one until ResetBackoff()
 * returns to the plain delay. The limit on tries is counted apart from the back-off.
 */
#include "client/task/reconnect_schedule.h"

#include <algorithm>
#include <random>

#include "client/client_log.h"

namespace {

/// Leaves room for the doubling that a countdown may add.
constexpr std::uint32_t kLongestDelay = 1U << 30;

// 0 must become 1, as the bound 2 * delay - 1 would wrap round. At the top, 2 * 2^30 - 1 still
// fits in 32 bits.
std::uint32_t UsableDelay(std::uint32_t cycles) {
    return std::clamp(cycles, 1U, kLongestDelay);
}

std::uint32_t DrawCountDown(std::uint32_t delay) {
    thread_local std::minstd_rand generator{std::random_device{}()};
    return std::uniform_int_distribution<std::uint32_t>{delay, 2 * delay - 1}(generator);
}

// Stays at 0 once there, so it goes on returning true until a new countdown is drawn. One drawn as
// 6 first returns true on the sixth call.
bool CountDown(std::uint32_t& cyclesLeft) {
    if (cyclesLeft > 0) --cyclesLeft;
    return cyclesLeft == 0;
}

}  // namespace

void ReconnectSchedule::SetInitiatedReconnectDelayInCycles(std::uint32_t cycles) {
    initiatedReconnectDelayInCycles_ = UsableDelay(cycles);
    initiatedReconnectCountDown_ = DrawCountDown(initiatedReconnectDelayInCycles_);
}

void ReconnectSchedule::SetAutoReconnectDelayInCycles(std::uint32_t cycles) {
    autoReconnectDelayInCycles_ = UsableDelay(cycles);
    backoffDelayInCycles_ = autoReconnectDelayInCycles_;
    autoReconnectCountDown_ = DrawCountDown(autoReconnectDelayInCycles_);
}

void ReconnectSchedule::ResetReconnectCountDowns() {
    initiatedReconnectCountDown_ = DrawCountDown(initiatedReconnectDelayInCycles_);
    autoReconnectCountDown_ = DrawCountDown(autoReconnectDelayInCycles_);
}

bool ReconnectSchedule::CountDownInitiated() {
    return CountDown(initiatedReconnectCountDown_);
}

bool ReconnectSchedule::CountDownAuto() {
    return CountDown(autoReconnectCountDown_);
}

void ReconnectSchedule::SetMaxBackoffTries(int tries) {
    maxBackoffTries_ = tries;
    backoffTries_ = 0;
}

void ReconnectSchedule::BackoffAutoReconnect() {
    if (backoffTries_ < maxBackoffTries_) {
        // From a delay of 50 with two doublings allowed, three calls give 100, 200 and 200; the
        // last countdown is drawn from 200..399.
        backoffDelayInCycles_ = UsableDelay(2 * backoffDelayInCycles_);
        ++backoffTries_;
    }
    autoReconnectCountDown_ = DrawCountDown(backoffDelayInCycles_);
    FC_LOG(8, kClientLog, "BackoffAutoReconnect() reconnect tries = " << backoffTries_);
}

void ReconnectSchedule::ResetBackoff() {
    backoffTries_ = 0;
    SetAutoReconnectDelayInCycles(autoReconnectDelayInCycles_);
}

void ReconnectSchedule::SetMaxConsecutiveAutoReconnectTries(int tries) {
    maxConsecutiveAutoReconnectTries_ = tries;
    RestoreAutoReconnectTries();
}

bool ReconnectSchedule::CheckAndDecreaseAutoReconnectTriesRemaining() {
    // Has to come first: without a limit the remaining tries are negative too, and counting them
    // down would mean nothing.
    if (maxConsecutiveAutoReconnectTries_ < 0) return true;
    if (autoReconnectTriesRemaining_ == 0) return false;
    --autoReconnectTriesRemaining_;
    return true;
}
