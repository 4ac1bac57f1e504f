#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <memory>

#include "foundation/events/event.h"
#include "foundation/singleton.h"

class DroppedEvents;
class fcEventClass;

/// The event bus: hands events from any thread to the handlers of their key, which run one event at a time on the
/// worker thread of the event's class. Any thread.
class fcEventManager : public ThreadSafeSingleton<fcEventManager> {
public:
    using Callback = void (*)(const std::shared_ptr<void>& context, const fcEvent& event);

    fcEventManager();
    ~fcEventManager() override;

    /// Adds a handler and starts the class's worker, unless DelayedStart() holds it. False for an id outside 0..147.
    bool RegisterEvent(int id, const char* name, eEventClass eventClass, Callback callback,
                       const std::shared_ptr<void>& context);
    /// The handler may still get the event that the worker has in hand.
    bool DeregisterEvent(int id, eEventClass eventClass, Callback callback, const std::shared_ptr<void>& context);

    /// Queues an event on the process's bus and returns at once. A class holds 255 urgent events, which go first, and
    /// 1023 others; more are dropped and logged.
    static void Post(std::unique_ptr<const fcEvent> event, bool urgent = false);
    /// As Post(), on this bus.
    void Enqueue(std::unique_ptr<const fcEvent> event, bool urgent = false);

    /// Removes every handler of the class. Its worker goes on, and discards what it takes.
    void StopAllEventsProcessing(eEventClass eventClass);

    /// Ends the workers for good, waiting for the events in hand. Not from a handler.
    void StopWorkers() override;

    void Start(eEventClass eventClass);
    /// Keeps the class's worker from starting before Start().
    void DelayedStart(eEventClass eventClass);
    /// Handles what is queued on the calling thread. For a class that DelayedStart() holds, as in a stepped test.
    void DispatchQueued(eEventClass eventClass);

    /// Whether the caller is the class's thread; true for everyone while it has none.
    static bool IsCurrentThread(eEventClass eventClass);
    /// The number of classes that have a worker.
    unsigned GetRegisteredClasses() const;
    /// The number of handlers in a class.
    unsigned GetRegisteredEvents(eEventClass eventClass) const;

    /// Called on the posting thread whenever drops are logged.
    void CallbackOnDroppedEvents(std::function<void()> callback);

    /// Counts and times as JSON, into a stream or the log.
    void PrintEventStatistics(std::ostream& out) const;
    void PrintEventStatistics() const;

private:
    std::unique_ptr<DroppedEvents> dropped_;
    std::array<std::unique_ptr<fcEventClass>, 3> classes_;
};
