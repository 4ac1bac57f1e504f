#pragma once

#include <cstdint>

#include "controller/keys/keyset.h"

/// What the reply key shows. All zero while nobody has called.
struct ReplyDisplay {
    bool nextAvailable = false;
    bool previousAvailable = false;
    GlobalKey topKey = 0;
    int topState = 0;

    bool operator==(const ReplyDisplay&) const = default;
};

/// What a key may send. Called from inside the keys' operations, so an implementation must not use the keys.
class KeyCommands {
public:
    virtual ~KeyCommands() = default;

    virtual void updateConference(long conferenceId, int status) = 0;
    /// A negative priority stands for the stored one.
    virtual void setVolumeOnConference(long conferenceId, int volume, int priority) = 0;
    virtual bool sendConferenceCallSignal(long conferenceId, int state) = 0;
    virtual bool sendConferenceEventSignal(long conferenceId, int event, int state) = 0;
    virtual bool sendConferenceRMKSignal(long conferenceId) = 0;

    virtual void OnChannelReplyEvent(const ReplyDisplay& display) = 0;
};
