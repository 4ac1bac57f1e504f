#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "ivp/call/call_table.h"
#include "ivp/call/listeners.h"
#include "ivp/transport/receiver.h"
#include "ivp/transport/transmitter.h"

/// All that the calls on one UDP socket share. A process may have several.
///
/// Made with `std::make_shared`: its calls and its scheduler actions each keep it alive, as they end in any order.
/// Each member says which thread may use it.
struct IvpEndpoint : std::enable_shared_from_this<IvpEndpoint> {
    ivp_processor_array calls;
    ivp_rx receiver{*this};
    ivp_tx transmitter{calls};

    /// Without one, no incoming call is admitted. Called on the IVP thread.
    std::atomic<EndpointListener*> listener{nullptr};
    /// The codec families that this side offers and accepts. Set before the first call.
    std::uint32_t localCapability = 0;
};
