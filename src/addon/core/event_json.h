#pragma once

#include "addon/core/event_queue.h"
#include "client/events/client_event.h"

/// Writes a client event as the host's JSON text and queues it. An event that is not for the host, or that cannot be
/// written or queued, is dropped. "KSPanelReady" also ends the silence in which the audio library starts.
/// Any thread; never throws.
void nodeICC_Callback(EventQueue& queue, const IClientEvent& event);
