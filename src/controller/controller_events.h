/// The events that the controller raises itself, about the keys. Plain values.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "client/events/client_event.h"
#include "controller/keys/key_commands.h"

/// Every key has its label: the panel can be used.
struct ICCtrlEvMdxReady final : ICCtrlEvExternal {
    // Passed to the base as the event's kind; each event struct here has a different number.
    static constexpr int kSubType = 1;

    explicit ICCtrlEvMdxReady(int connection) : ICCtrlEvExternal{connection, kSubType} {}
};

// Base of the events about one key. `kind` is the kSubType of the derived struct.
struct ICKeysetEvent : ICCtrlEvExternal {
    ICKeysetEvent(int connection, int kind, GlobalKey key) : ICCtrlEvExternal{connection, kind}, globalKey{key} {}

    GlobalKey globalKey;
};

/// A channel keyset has its conference.
struct ICKeysetUpdate final : ICKeysetEvent {
    static constexpr int kSubType = 3;

    // With the defaults, the event names a key with conference 0 and an empty label.
    ICKeysetUpdate(int connection, GlobalKey key, std::uint64_t conference = 0, std::u32string name = {},
                   KeyTypes types = {})
        : ICKeysetEvent{connection, kSubType, key}, conferenceId{conference}, label{std::move(name)}, keyTypes{types} {}

    std::uint64_t conferenceId;
    std::u32string label;
    KeyTypes keyTypes;
};

// One indicator of one key has a new state. For a conference's listen and talk indicators it is
// what the key answers after its update; for a conference signal it is the signal's on or off.
struct ICKSIndicatorUpdate final : ICKeysetEvent {
    static constexpr int kSubType = 4;

    ICKSIndicatorUpdate(int connection, GlobalKey key, int which, int value)
        : ICKeysetEvent{connection, kSubType, key}, indicator{which}, state{value} {}

    int indicator;
    int state;
};

struct ICKSReplyUpdate final : ICKeysetEvent {
    static constexpr int kSubType = 6;

    // The key is fixed to kReplyKey, and the key shown on top travels separately in `topKey`. The
    // left state comes from the next caller and the right state from the previous one.
    ICKSReplyUpdate(int connection, const ReplyDisplay& display)
        : ICKeysetEvent{connection, kSubType, kReplyKey},
          leftState{display.nextAvailable},
          rightState{display.previousAvailable},
          topState{display.topState},
          topKey{display.topKey} {}

    int leftState;
    int rightState;
    int topState;
    GlobalKey topKey;
};
