#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

/// One event as the host receives it.
struct TICEvents {
    int type = 0;
    std::string text;  ///< JSON.

    bool operator==(const TICEvents&) const = default;
};

/// Everything that waits to be told to the host. Any thread may add to it; one at a time drains it.
class EventQueue {
public:
    using Sink = std::function<void(TICEvents)>;

    static constexpr std::size_t kCapacity = 1000;

    /// False when the queue is full: the event is lost.
    bool Push(TICEvents event);

    /// Never waits. The errors between two drains make one event.
    void ReportAudioError();

    /// The name under which an RK interface knows the user. It is held back until a "DataReady" has been drained.
    void SetZtidUsername(std::string name);

    /// Hands over the queued events in order, then "AudioHandlerError", then "ZTIDUsernameRequest".
    void Drain(const Sink& sink);

private:
    std::optional<TICEvents> Pop();
    std::string TakeZtidUsername();

    std::mutex producerMutex_;
    std::array<TICEvents, kCapacity + 1> ring_;  ///< One slot stays free, to tell full from empty.
    std::atomic<std::size_t> write_{0};
    std::atomic<std::size_t> read_{0};

    std::atomic<int> audioHandlerErrorId_{0};

    std::mutex usernameMutex_;
    std::string ztidUsername_;
};
