#pragma once

#include <mutex>
#include <vector>

#include "client/events/client_event.h"

/// The handlers that receive the client's events, none of them owned. Any thread, and a handler too.
class EventHandlerList {
public:
    /// Ignores null, and a handler that is in the list already.
    void Add(IClientEventHandler* handler);

    /// Waits for a delivery on another thread to end.
    void Remove(IClientEventHandler* handler);

    /// Calls the handlers in the order in which they were added.
    void Deliver(const IClientEvent& event);

private:
    bool Contains(const IClientEventHandler* handler) const;

    /// Held while the handlers run; recursive so that they may change the list.
    std::recursive_mutex mutex_;
    std::vector<IClientEventHandler*> handlers_;
};
