#pragma once

#include <vector>

#include "controller/keys/key_commands.h"

class ChannelKeyset;

/// The queue of callers behind the reply key, with a cursor on the one that the key answers. Each change is reported,
/// except while the operator is answering. The callers' keysets must outlive it. Threads: as TVNKeyset.
class ReplyChannelKeyset {
public:
    /// The top state of a queue whose caller waits for an answer.
    static constexpr int kWaiting = 2;

    explicit ReplyChannelKeyset(KeyCommands& commands) : commands_(commands) {}

    void reset();
    void add(ChannelKeyset& caller);
    void remove(GlobalKey caller);
    /// A negative position is the cursor's.
    void removeAt(int position);
    void changePosition(int delta);

    /// Presses or releases the talk key of the caller under the cursor.
    void activate(bool on);

    /// Indicator 0 is the top state. Indicator 6 has bit 0 set when there is a caller before the cursor, and bit 1 when
    /// there is one behind it.
    int getIndicatorState(int indicator) const;

    /// Drops the callers whose time is up.
    void periodicAction();

private:
    int Count() const { return static_cast<int>(callers_.size()); }
    int TopState() const;
    void Erase(int index);
    /// Shows `shown`, or with null the caller under the cursor.
    void Report(const ChannelKeyset* shown = nullptr) const;

    KeyCommands& commands_;
    std::vector<ChannelKeyset*> callers_;  ///< Oldest first.
    int top_ = -1;                         ///< -1 exactly when nobody is queued.
    ChannelKeyset* answering_ = nullptr;
    bool released_ = false;  ///< An answer has just ended.
};
