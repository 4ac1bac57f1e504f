/*
 * Runs one queue of events with a worker thread of its own. PostImpl() puts an event into the
 * urgent or the normal ring and wakes the worker, which loops in ProcessEvents(): TakeEvent()
 * hands it one event and Dispatch() calls the handlers of that event's key. With a delayed start
 * there is no worker until Start(), and DispatchQueued() runs the same two steps on the caller's
 * thread. One mutex guards the rings, handlers, counters and thread state, and the functions
 * ending in _nolock expect it to be held. Stop() is final, as Start_nolock() does nothing after
 * it.
 */
#include "foundation/events/event_class.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/logging/log_throttle.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kModule = "eventStats";
constexpr std::uint32_t kExcessiveBacklog = 320;

/// A time too short for the clock counts as 500 microseconds.
std::chrono::microseconds ElapsedSince(SteadyClock::time_point start) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start);
    return elapsed == 0us ? 500us : elapsed;
}

void Record(eventStats::Times& times, std::chrono::microseconds time) {
    times.sum += time;
    times.max = std::max(times.max, time);
}

}  // namespace

// A handler added twice is called twice for an event. The first non-empty name given for an id
// stays in the statistics, even when its handlers are gone.
void fcEventClass::Add(const char* name, const fcEventHandler& handler) {
    const std::lock_guard lock{mutex_};
    handlers_[handler.id].push_back(handler);
    if (auto& known = statistics_.events[handler.id].name; known.empty()) known = name;
    if (!delayedStart_) Start_nolock();
}

// Takes out one matching entry, so a handler added twice needs two calls. An unknown handler is
// ignored.
void fcEventClass::Remove(const fcEventHandler& handler) {
    const std::lock_guard lock{mutex_};
    const auto entry = handlers_.find(handler.id);
    if (entry == handlers_.end()) return;
    auto& list = entry->second;
    if (const auto found = std::ranges::find(list, handler); found != list.end()) list.erase(found);
    if (list.empty()) handlers_.erase(entry);
}

void fcEventClass::DropAllHandlers() {
    // The contexts go after the lock is released, as their destructors may use the bus.
    decltype(handlers_) dropped;
    const std::lock_guard lock{mutex_};
    dropped.swap(handlers_);
}

bool fcEventClass::PostImpl(std::unique_ptr<const fcEvent> event, bool urgent) {
    const auto start = SteadyClock::now();
    const int key = event->getKey();

    std::unique_lock lock{mutex_};
    // Both rings together plus this event, whether or not its ring has room for it.
    const auto backlog = static_cast<std::uint32_t>(Backlog_nolock() + 1);
    const bool queued = urgent ? urgent_.Push(std::move(event)) : normal_.Push(std::move(event));
    const bool newRecord = backlog > statistics_.maxQueued;
    if (newRecord) statistics_.maxQueued = backlog;
    ++statistics_.events[key].count;
    // `start` was taken before the lock, so this time includes the wait for the mutex.
    Record(statistics_.events[key].queuing, ElapsedSince(start));
    lock.unlock();

    if (queued) {
        queued_.notify_one();
    } else {
        // A full ring leaves the pointer alone, so `event` still owns the dropped event and frees
        // it on return.
        FC_LOG_THROTTLED(fullRingLines_[urgent ? 1 : 0], 2, kModule,
                         "Event (" << eventClass_ << " ) Queue is full!!!!! Urgent: " << urgent);
    }
    // Tied to a new record to limit the lines: after a peak of 400, a later backlog of 350 adds
    // none, but 401 does.
    if (newRecord && backlog >= kExcessiveBacklog) {
        FC_LOG(32, kModule,
               "Excessive backup detected in m_qEvents(" << eventClass_ << "), now at " << backlog << " of "
                                                         << urgent_.kCapacity + normal_.kCapacity);
    }
    return queued;
}

void fcEventClass::Start() {
    const std::lock_guard lock{mutex_};
    Start_nolock();
}

// The caller holds the mutex until threadId_ is set. The new thread must take it in TakeEvent()
// before it gets an event, so a handler that calls IsCurrentThread() finds the right id.
void fcEventClass::Start_nolock() {
    if (started_ || stopped_) return;
    if (Backlog_nolock() > 0) FC_LOG(2, kModule, "FCEvent Manager: Delayed start with at least one event queued");
    worker_ = std::thread{[this] { ProcessEvents(); }};
    threadId_ = worker_.get_id();
    started_ = true;
}

void fcEventClass::DelayedStart() {
    const std::lock_guard lock{mutex_};
    if (started_) {
        FC_LOG(2, kModule, "DelayedStart called on already started thread");
        return;
    }
    delayedStart_ = true;
    // Until Start(), the thread that asked for the delay counts as the class's thread.
    threadId_ = std::this_thread::get_id();
}

void fcEventClass::Stop() {
    std::unique_lock lock{mutex_};
    stopped_ = true;
    // Moving the thread out under the lock lets one caller join it; a second Stop() finds nothing
    // to join. The join itself needs the lock released, because the worker takes it to see
    // stopped_.
    auto worker = std::move(worker_);
    lock.unlock();

    queued_.notify_all();
    if (worker.joinable()) worker.join();
}

void fcEventClass::DispatchQueued() {
    while (const auto event = TakeEvent(false)) Dispatch(*event);
}

void fcEventClass::ProcessEvents() {
    FC_LOG(1, kModule,
           "fcEventManager::fcEventClass::ProcessEvents - FCEvent Class ID " << eventClass_ << " is running");
    while (const auto event = TakeEvent(true)) Dispatch(*event);
    FC_LOG(16, kModule, "FCEvent Class ID " << eventClass_ << " has stopped");
}

fcEventClass::Event fcEventClass::TakeEvent(bool wait) {
    std::unique_lock lock{mutex_};
    if (wait) queued_.wait(lock, [this] { return stopped_ || Backlog_nolock() > 0; });
    // stopped_ wins over a backlog: events still queued at Stop() are not handled.
    if (stopped_ || Backlog_nolock() == 0) return nullptr;
    return urgent_.Empty() ? normal_.Pop() : urgent_.Pop();
}

void fcEventClass::Dispatch(const fcEvent& event) {
    const int key = event.getKey();

    std::unique_lock lock{mutex_};
    const auto name = statistics_.events[key].name;
    const auto entry = handlers_.find(key);
    // A copy, so that handlers run without the lock and may add or remove handlers themselves. It
    // also keeps their contexts alive, and a handler removed meanwhile still gets this event.
    const auto handlers = entry == handlers_.end() ? std::vector<fcEventHandler>{} : entry->second;
    lock.unlock();

    // Counted from the event's creation, not from its post.
    if (const auto waited = ElapsedSince(event.GetCreated()); waited > 5s) {
        FC_LOG(8, kModule, "Event " << key << ":" << name << " was queued in excess --> " << waited.count() << " us");
    }
    if (handlers.empty()) return;

    const auto start = SteadyClock::now();
    for (const auto& handler : handlers) {
        // One failing handler must not cost the others the event. Its exception's text is not logged: it may quote
        // the event, and events carry log-on results.
        try {
            handler.callback(handler.context, event);
        } catch (...) {
            FC_LOG(2, kModule, "Event " << key << ":" << name << ": a handler failed");
        }
    }
    const auto took = ElapsedSince(start);
    // Covers the handlers together: three that take 400 ms each make 1.2 s and are logged.
    if (took > 1s) {
        FC_LOG(8, kModule, "Event " << key << ":" << name << " takes CPU in excess --> " << took.count() << " us");
    }

    const std::lock_guard relock{mutex_};
    Record(statistics_.events[key].executing, took);
}

bool fcEventClass::HasWorker() const {
    const std::lock_guard lock{mutex_};
    return started_;
}

bool fcEventClass::IsCurrentThread() const {
    const std::lock_guard lock{mutex_};
    return threadId_ == std::thread::id{} || threadId_ == std::this_thread::get_id();
}

unsigned fcEventClass::GetRegisteredEvents() const {
    const std::lock_guard lock{mutex_};
    std::size_t count = 0;
    for (const auto& [id, list] : handlers_) count += list.size();
    return static_cast<unsigned>(count);
}

eventStats fcEventClass::GetStatistics() const {
    const std::lock_guard lock{mutex_};
    return statistics_;
}
