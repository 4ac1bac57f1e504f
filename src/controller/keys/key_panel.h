#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "controller/keys/channel_keyset.h"
#include "controller/keys/mdx_button.h"
#include "controller/keys/reply_keyset.h"
#include "controller/keys/role.h"

/// Which kinds of key, and so of connection, the host uses.
struct AppMode {
    static constexpr int kMatrix = 0;
    static constexpr int kMixed = 4;

    int value = kMatrix;

    bool UsesMatrix() const { return value == kMatrix || value == kMixed; }
    bool UsesChannels() const { return value != kMatrix; }
    /// Whether roles and the server's conferences drive the channel keysets.
    bool FollowsConferences() const { return value == 1 || value == 2 || value == kMixed; }
};

/// Keys go in the order of signed 32-bit numbers, so that one with bit 31 set comes before the others. A role takes
/// free keysets, and a reset visits the keys, in this order.
struct KeyOrder {
    bool operator()(GlobalKey a, GlobalKey b) const {
        return static_cast<std::int32_t>(a) < static_cast<std::int32_t>(b);
    }
};

/// The keys that the host has created, and the reply keyset. Threads: as TVNKeyset.
class KeyPanel {
public:
    explicit KeyPanel(KeyCommands& commands) : context_{commands}, reply_(commands) {}

    /// The first mode with channel keysets brings in the reply keyset, which stays from then on; each such mode
    /// empties it.
    void SetMode(AppMode mode);
    AppMode GetMode() const { return mode_; }

    /// False when the key exists. A matrix key of type 0 is a pair of buttons, of any other type a reply button.
    bool CreateKey(int type, GlobalKey globalKey);

    // Each gives null when there is no such key.
    TVNKeyset* getKeyset(GlobalKey globalKey);
    MdxButton* getButton(GlobalKey globalKey);
    ChannelKeyset* getChannel(GlobalKey globalKey);
    ChannelKeyset* getKeysetByConfId(long conferenceId);
    ChannelKeyset* getNextKeysetAvailable() { return getKeysetByConfId(ChannelKeyset::kNoConference); }
    ReplyChannelKeyset* getReplyKeyset() const { return context_.theReplyKeyset; }

    /// Resets the keys that the mode uses.
    void ResetKeys();
    /// Binds free channel keysets, in the order of their keys, to the role's conferences.
    void ApplyRole(const TVNRole& role, bool applyPriority, bool lockPriority);
    /// Forgets what was last asked of each conference.
    void cleanupState();

private:
    AppMode mode_;
    ChannelContext context_;
    std::map<GlobalKey, std::unique_ptr<MdxButton>, KeyOrder> buttons_;
    /// Never erased: the reply keyset points into it.
    std::map<GlobalKey, ChannelKeyset, KeyOrder> channels_;
    ReplyChannelKeyset reply_;
};
