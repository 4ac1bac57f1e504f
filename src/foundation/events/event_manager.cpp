/*
 * Routes events to one of three fcEventClass objects, held in an array indexed by the class's enum
 * value. Post() finds the process's bus; Enqueue() checks class and key, hands the event to its
 * class and reports the outcome to DroppedEvents. Registration and thread control pass on to the
 * class, which does its own locking, while the array itself is not changed after the constructor.
 * The statistics are copied from each class and then written as JSON.
 */
#include "foundation/events/event_manager.h"

#include <algorithm>
#include <utility>

#include "foundation/events/dropped_events.h"
#include "foundation/events/event_class.h"
#include "foundation/json/json.h"
#include "foundation/log.h"

namespace {

constexpr std::array kClasses{CLASS_UI, CLASS_IP, CLASS_IVR};

// Both values serve as array indices later, the class in classes_ and the id in the statistics, so
// id 147 passes and 148 does not.
bool IsValid(eEventClass eventClass, int id) {
    return eventClass >= CLASS_UI && eventClass <= CLASS_IVR && id >= 0 && id < eventStats::kMaximumEventIds;
}

// Needs a count above zero, as the averages divide by it; PrintEventStatistics() skips entries
// without one. Four posts with a queuing sum of 2000 us give an average of 500, and a fraction is
// dropped.
JSONValue ToJson(const eventStats::Entry& event, NorvastaMemoryPoolAllocator& allocator) {
    JSONValue json{rapidjson::kObjectType};
    const auto addTimes = [&](const std::string& kind, const eventStats::Times& times) {
        if (times.sum.count() == 0) return;
        json.AddMember(JSONString(kind + "_avg_time(us)", allocator), JSONValue{times.sum.count() / event.count},
                       allocator);
        json.AddMember(JSONString(kind + "_max_time(us)", allocator), JSONValue{times.max.count()}, allocator);
    };
    json.AddMember("count", event.count, allocator);
    addTimes("queuing", event.queuing);
    addTimes("executing", event.executing);
    return json;
}

}  // namespace

const char* ToString(eEventClass eventClass) {
    FC_CHECK(IsValid(eventClass, 0));
    // The temporary array dies here, but its elements point to string literals, which do not.
    return std::array{"CLASS_UI", "CLASS_IP", "CLASS_IVR"}[eventClass];
}

fcEventManager::fcEventManager() : dropped_(std::make_unique<DroppedEvents>()) {
    for (const auto eventClass : kClasses) classes_[eventClass] = std::make_unique<fcEventClass>(eventClass);
}

fcEventManager::~fcEventManager() {
    // The workers must end before the first class is destroyed, since a handler still running
    // could post to a class that is already gone.
    fcEventManager::StopWorkers();
}

bool fcEventManager::RegisterEvent(int id, const char* name, eEventClass eventClass, Callback callback,
                                   const std::shared_ptr<void>& context) {
    if (!IsValid(eventClass, id)) return false;
    classes_[eventClass]->Add(name, {callback, context, id});
    FC_LOG(32, "eventStats",
           "FCEvent Manager: event registered successfully: evt_id:" << name << " evt_class:" << eventClass);
    return true;
}

// A handler matches when callback, context pointer and id are equal. The result is true even when
// none matched; a class outside the enum makes at() throw std::out_of_range.
bool fcEventManager::DeregisterEvent(int id, eEventClass eventClass, Callback callback,
                                     const std::shared_ptr<void>& context) {
    classes_.at(eventClass)->Remove({callback, context, id});
    return true;
}

void fcEventManager::Post(std::unique_ptr<const fcEvent> event, bool urgent) {
    if (auto* bus = InstanceUnlessDestroyed()) bus->Enqueue(std::move(event), urgent);
}

void fcEventManager::Enqueue(std::unique_ptr<const fcEvent> event, bool urgent) {
    if (!event) return;
    // Read before the move: afterwards the worker may already have handled and freed the event.
    const auto eventClass = event->GetEventClass();
    const int key = event->getKey();
    const auto created = event->GetCreated();
    // Such an event is neither counted nor reported as dropped.
    if (!IsValid(eventClass, key)) return;

    if (classes_[eventClass]->PostImpl(std::move(event), urgent)) {
        dropped_->OnQueued();
    } else {
        dropped_->OnDropped(eventClass, key, urgent, created);
    }
}

void fcEventManager::StopAllEventsProcessing(eEventClass eventClass) {
    FC_LOG(1, "eventStats", "fcEventManager::StopAllEventsProcessing for :" << eventClass);
    classes_.at(eventClass)->DropAllHandlers();
}

void fcEventManager::StopWorkers() {
    // From the last class to the first, each joined before the next is told to stop. A repeated
    // call finds no thread left to join.
    std::for_each(classes_.rbegin(), classes_.rend(), [](const auto& eventClass) { eventClass->Stop(); });
}

void fcEventManager::Start(eEventClass eventClass) {
    classes_.at(eventClass)->Start();
}

void fcEventManager::DelayedStart(eEventClass eventClass) {
    classes_.at(eventClass)->DelayedStart();
}

void fcEventManager::DispatchQueued(eEventClass eventClass) {
    classes_.at(eventClass)->DispatchQueued();
}

bool fcEventManager::IsCurrentThread(eEventClass eventClass) {
    return Instance()->classes_.at(eventClass)->IsCurrentThread();
}

unsigned fcEventManager::GetRegisteredClasses() const {
    // count_if calls the member through std::invoke, which dereferences the unique_ptr.
    return static_cast<unsigned>(std::ranges::count_if(classes_, &fcEventClass::HasWorker));
}

unsigned fcEventManager::GetRegisteredEvents(eEventClass eventClass) const {
    return classes_.at(eventClass)->GetRegisteredEvents();
}

void fcEventManager::CallbackOnDroppedEvents(std::function<void()> callback) {
    dropped_->SetCallback(std::move(callback));
}

void fcEventManager::PrintEventStatistics(std::ostream& out) const {
    JSONDocument document{rapidjson::kObjectType};
    auto& allocator = document.GetAllocator();
    for (const auto eventClass : kClasses) {
        // A copy made under the class's lock, so posts and handlers can go on while the JSON is
        // built.
        const auto statistics = classes_[eventClass]->GetStatistics();
        // A post records a backlog of at least 1, so zero means that nothing was ever posted to
        // the class.
        if (statistics.maxQueued == 0) continue;

        JSONValue json{rapidjson::kObjectType};
        json.AddMember("max_queued_events", statistics.maxQueued, allocator);
        for (const auto& event : statistics.events) {
            // An id that was posted but never registered has no name and is left out.
            if (event.name.empty() || event.count == 0) continue;
            json.AddMember(JSONString(event.name, allocator), ToJson(event, allocator), allocator);
        }
        document.AddMember(JSONString(ToString(eventClass), allocator), json, allocator);
    }
    out << JSONToString(document, true);
}

void fcEventManager::PrintEventStatistics() const {
    std::ostringstream text;
    PrintEventStatistics(text);
    FC_LOG(1, "eventStats", text.str());
}
