#include "controller/keys/key_panel.h"

#include "foundation/log.h"

namespace {

constexpr int kMostKeysetsOfARole = 24;

}  // namespace

void KeyPanel::SetMode(AppMode mode) {
    mode_ = mode;
    if (mode.UsesMatrix()) FC_LOG(4, "Collections", "keyMap becomes mdxButtons ");
    if (mode.UsesChannels()) {
        FC_LOG(4, "Collections", "keyMap becomes channelKeysets ");
        context_.theReplyKeyset = &reply_;
        reply_.reset();
    }
}

bool KeyPanel::CreateKey(int type, GlobalKey globalKey) {
    if (getKeyset(globalKey)) return false;

    if (IsChannelKey(globalKey)) {
        FC_LOG(16, "Collections", "Create channelKeyset for globalKey " << globalKey);
        channels_.try_emplace(globalKey, globalKey, context_);
        return true;
    }
    const auto& first = buttons_[globalKey] = std::make_unique<MdxButton>(type != 0, globalKey, nullptr);
    if (type == 0) buttons_[globalKey + 1] = std::make_unique<MdxButton>(false, globalKey + 1, first.get());
    return true;
}

TVNKeyset* KeyPanel::getKeyset(GlobalKey globalKey) {
    if (IsChannelKey(globalKey)) return getChannel(globalKey);
    return getButton(globalKey);
}

MdxButton* KeyPanel::getButton(GlobalKey globalKey) {
    const auto found = buttons_.find(globalKey);
    return found == buttons_.end() ? nullptr : found->second.get();
}

ChannelKeyset* KeyPanel::getChannel(GlobalKey globalKey) {
    const auto found = channels_.find(globalKey);
    return found == channels_.end() ? nullptr : &found->second;
}

ChannelKeyset* KeyPanel::getKeysetByConfId(long conferenceId) {
    if (!mode_.FollowsConferences()) return nullptr;
    for (auto& [key, keyset] : channels_) {
        if (keyset.getConference() == conferenceId) return &keyset;
    }
    return nullptr;
}

void KeyPanel::ResetKeys() {
    if (mode_.UsesMatrix()) {
        for (auto& [key, button] : buttons_) button->reset();
    }
    if (mode_.UsesChannels()) {
        for (auto& [key, keyset] : channels_) keyset.reset();
    }
}

void KeyPanel::ApplyRole(const TVNRole& role, bool applyPriority, bool lockPriority) {
    int assigned = 0;
    for (const auto& entry : role.keysets) {
        auto* keyset = getKeysetByConfId(entry.conferenceId);
        if (!keyset) {
            keyset = getNextKeysetAvailable();
            if (!keyset) continue;
            ++assigned;
        }
        keyset->setConference(entry.conferenceId, entry.autoListen);
        if (applyPriority) keyset->setCurrentPriority(entry.priority, false, lockPriority);
        keyset->setKeysType(entry.keys);
        if (assigned == kMostKeysetsOfARole) return;
    }
}

void KeyPanel::cleanupState() {
    context_.lastConfState.clear();
    FC_LOG(8, "Collections", "ChannelKeyset: cleanupState");
}
