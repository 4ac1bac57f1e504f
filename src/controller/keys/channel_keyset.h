#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include "controller/keys/key_commands.h"
#include "controller/keys/keyset.h"

class ReplyChannelKeyset;

/// What the channel keysets of one panel share.
struct ChannelContext {
    KeyCommands& commands;
    /// The status last asked of each conference, to which a keyset returns when it is bound to it again.
    std::map<std::uint32_t, int> lastConfState = {};
    /// Null while the panel has no reply key.
    ReplyChannelKeyset* theReplyKeyset = nullptr;
};

/// Four keys bound to one conference, with its talk and listen state, volume and priority. Threads: as TVNKeyset.
class ChannelKeyset final : public TVNKeyset {
public:
    static constexpr long kNoConference = -1;

    ChannelKeyset(GlobalKey globalKey, ChannelContext& context);

    /// Leaves the conference and unbinds. The label stays.
    void reset() override;
    void setIndicator(int indicator, int value, int rate) override;
    int getIntercomState(int indicator) const override;
    int getIntercomFlashRate(int indicator) const override;
    /// One bit for each key that has a type.
    int getIntercomType() const override;
    int getCurrentVolume() const override { return state_.volume; }
    bool isOnline() const override { return state_.conferenceId != kNoConference && state_.reportedStatus > 0; }

    /// A negative priority leaves the priority as it is.
    void setCurrentVolume(int volume, int priority);
    /// -1 for none. `withLockFlag` adds 128 when the priority is locked.
    int getCurrentPriority(bool withLockFlag) const;
    /// False, with nothing changed, when the priority is locked.
    bool setCurrentPriority(int priority, bool apply, bool locked);

    void setKeysType(const KeyTypes& types) { state_.keyTypes = types; }
    const KeyTypes& getKeysType() const { return state_.keyTypes; }

    /// Binds the keyset and decides on its status, which refreshConferenceStatus() then asks for.
    void setConference(long conferenceId, bool autoListen);
    long getConference() const { return state_.conferenceId; }
    /// Takes the status that the server reports.
    void setConferenceStatus(int status, bool applyAsCurrent);
    void refreshConferenceStatus();

    /// A key of the type `action` goes down or up.
    void updateKey(int action, bool on);

    /// A caller stays on the reply key for ten seconds after its call, or the answer to it, has ended.
    void startCallExpiry();
    void clearCallExpiry() { state_.callExpiry.reset(); }
    bool hasCallExpired() const;

private:
    struct State {
        long conferenceId = kNoConference;
        int reportedStatus = 0;
        int conferenceStatus = 0;  ///< As asked for.
        int volume = 10000;
        int priority = -1;
        bool priorityLocked = false;
        std::optional<std::chrono::seconds> callExpiry;
        std::array<int, 10> indicators{};
        KeyTypes keyTypes{};
        bool ownCall = false;
    };

    bool HasIndicator(int indicator) const { return indicator >= 0 && indicator < std::ssize(state_.indicators); }
    void ChangeStatus(int status);

    ChannelContext& context_;
    State state_;
};
