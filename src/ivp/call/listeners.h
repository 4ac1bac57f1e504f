#pragma once

// How the protocol reports to the layer above. Everything is called on the IVP thread.

#include <string>
#include <vector>

#include "ivp/call/description.h"
#include "ivp/frame.h"

struct ivp_processor_;

/// The events of one call. A listener may remove itself, and hang up, from inside any of them.
class CallListener {
public:
    virtual void OnCallEstablished() = 0;
    virtual void OnCallCleared() = 0;
    /// Lends a DATA frame; the data is its `Payload()`.
    virtual void OnCallData(const ivp_frame_& frame) = 0;
    virtual void OnCallAudio(FramePtr frame) = 0;

protected:
    ~CallListener() = default;
};

using KeyList = std::vector<std::string>;

/// The questions that incoming calls raise.
class EndpointListener {
public:
    /// The call is authenticated, accepted and ringing.
    virtual eIVPAnswerCallResponse OnIncomingCall(ivp_processor_& call) = 0;

    /// The keys that admit a call.
    virtual KeyList GetKeys() = 0;
    /// None of them fits. Answer later with `ivp_processor_process_decryption_validation` or `ivp_processor_deny_keys`.
    virtual void RequestKeys(const ivp_processor_& call) = 0;
    /// One of them has admitted the call.
    virtual void OnKeyInUse(const ivp_processor_& call) = 0;

protected:
    ~EndpointListener() = default;
};
