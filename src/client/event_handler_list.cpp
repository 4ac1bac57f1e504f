/*
 * Keeps the handlers unique and in order under one recursive mutex, which Deliver holds
 * throughout.
 */
#include "client/event_handler_list.h"

#include <algorithm>

void EventHandlerList::Add(IClientEventHandler* handler) {
    const std::lock_guard lock{mutex_};
    if (handler != nullptr && !Contains(handler)) handlers_.push_back(handler);
}

void EventHandlerList::Remove(IClientEventHandler* handler) {
    const std::lock_guard lock{mutex_};
    std::erase(handlers_, handler);
}

void EventHandlerList::Deliver(const IClientEvent& event) {
    const std::lock_guard lock{mutex_};
    // Iterates over a copy, since a handler may edit the list. Contains skips one removed
    // meanwhile; one added waits for the next event.
    for (IClientEventHandler* handler : std::vector{handlers_}) {
        if (Contains(handler)) handler->OnEvent(event);
    }
}

bool EventHandlerList::Contains(const IClientEventHandler* handler) const {
    return std::ranges::find(handlers_, handler) != handlers_.end();
}
