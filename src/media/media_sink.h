#pragma once

#include "ivp/frame.h"

/// The call that a media processor sends to.
///
/// The three notifications come on the capture thread, from inside `ivpmedia_process_outgoing_audiodata`. They must
/// not wait, and must not call back into the media processor.
class MediaSink {
public:
    virtual ~MediaSink() = default;

    /// One finished media frame, to be enciphered and sent at once.
    virtual void TransmitMedia(FramePtr frame) = 0;

    /// The local user has begun or ceased to talk. The two alternate, and silence comes first.
    virtual void OnVoiceDetected() = 0;
    virtual void OnSilenceDetected() = 0;

    /// The type of the call: 0 ordinary, 1 matrix, or 2. Any thread.
    virtual int ProcessorType() const = 0;

    /// The samples in one codec frame, as agreed in call set-up; 0 when unknown. Any thread.
    virtual int FrameTime() const = 0;
};
