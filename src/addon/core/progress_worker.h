#pragma once

#include <functional>
#include <thread>

#include "addon/core/event_queue.h"

/// The thread that drains the event queue every 200 ms. There is at most one for a queue.
///
/// It is a thread of its own because Node waits for the work on its thread pool before it exits.
class NIClientProgressWorker {
public:
    /// Both are called on the worker's thread: `onProgress` with each event, `onCompleted` once, last.
    NIClientProgressWorker(EventQueue& queue, EventQueue::Sink onProgress, std::function<void()> onCompleted);

    /// Drains the queue once more, completes, and waits for the thread.
    ~NIClientProgressWorker() = default;

private:
    std::jthread thread_;
};
