#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/events/event_manager.h"
#include "foundation/fifo.h"
#include "foundation/logging/log_throttle.h"

/// What one event class has counted, by event id.
struct eventStats {
    static constexpr int kMaximumEventIds = 148;

    struct Times {
        std::chrono::microseconds sum{0};
        std::chrono::microseconds max{0};
    };
    struct Entry {
        std::string name;
        /// Posts, whether queued or dropped.
        std::uint32_t count = 0;
        Times queuing;
        Times executing;
    };

    std::uint32_t maxQueued = 0;
    std::array<Entry, kMaximumEventIds> events;
};

struct fcEventHandler {
    fcEventManager::Callback callback = nullptr;
    std::shared_ptr<void> context;
    int id = 0;

    bool operator==(const fcEventHandler&) const = default;
};

/// The queue, the handlers and the worker of one class of events. Any thread. Handlers run with no lock held.
class fcEventClass {
public:
    explicit fcEventClass(eEventClass eventClass) : eventClass_(eventClass) {}
    ~fcEventClass() { Stop(); }

    void Add(const char* name, const fcEventHandler& handler);
    void Remove(const fcEventHandler& handler);
    void DropAllHandlers();

    /// False when the queue is full.
    bool PostImpl(std::unique_ptr<const fcEvent> event, bool urgent);

    void Start();
    void DelayedStart();
    void Stop();
    void DispatchQueued();

    bool HasWorker() const;
    bool IsCurrentThread() const;
    unsigned GetRegisteredEvents() const;
    eventStats GetStatistics() const;

private:
    using Event = std::unique_ptr<const fcEvent>;

    void Start_nolock();
    std::size_t Backlog_nolock() const { return urgent_.Size() + normal_.Size(); }
    void ProcessEvents();
    /// Null when nothing is queued; with `wait`, only when the worker is to stop.
    Event TakeEvent(bool wait);
    void Dispatch(const fcEvent& event);

    const eEventClass eventClass_;

    mutable std::mutex mutex_;
    std::condition_variable queued_;
    FCFifo<Event, 256> urgent_;
    FCFifo<Event, 1024> normal_;
    std::map<int, std::vector<fcEventHandler>> handlers_;
    eventStats statistics_;
    /// For the normal and the urgent ring. Once a worker falls behind, every post would fail and be logged.
    std::array<LogThrottle, 2> fullRingLines_;

    bool delayedStart_ = false;
    bool started_ = false;
    bool stopped_ = false;
    std::thread::id threadId_;
    std::thread worker_;
};
