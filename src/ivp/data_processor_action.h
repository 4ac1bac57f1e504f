#pragma once

#include "ivp/frame.h"

/// The data link of one call, as the call sees it.
class IVPDataProcessorAction {
public:
    virtual ~IVPDataProcessorAction() = default;

    /// Lends each DATA frame that arrives while the call is connected; the data is its `Payload()`. IVP thread.
    virtual void OnReceivedData(const ivp_frame_& frame) = 0;
};
