#pragma once

#include <chrono>
#include <memory>

#include "foundation/clock.h"

/// Each class of events has a queue and a thread of its own.
enum eEventClass : int { CLASS_UI = 0, CLASS_IP = 1, CLASS_IVR = 2 };

const char* ToString(eEventClass eventClass);

/// One event on the bus.
class fcEvent {
public:
    explicit fcEvent(eEventClass eventClass, int id = 0) : eventClass_(eventClass), id_(id) {}
    /// A copy counts as created now.
    fcEvent(const fcEvent& other) : fcEvent(other.eventClass_, other.id_) {}
    fcEvent& operator=(const fcEvent&) = delete;
    virtual ~fcEvent() = default;

    /// Selects the handlers: 0 to 147.
    virtual int getKey() const = 0;
    virtual std::unique_ptr<fcEvent> Clone() const = 0;

    eEventClass GetEventClass() const { return eventClass_; }
    /// The poster's own number, which the bus does not read.
    int GetId() const { return id_; }
    SteadyClock::time_point GetCreated() const { return created_; }

private:
    eEventClass eventClass_;
    int id_;
    SteadyClock::time_point created_ = SteadyClock::now();
};
