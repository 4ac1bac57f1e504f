// IClientController: the application mode, roles, and the host's use of the keys.

#include <algorithm>
#include <functional>
#include <utility>

#include "client/client_manager.h"
#include "controller/client_controller.h"
#include "controller/controller_log.h"

namespace {

/// What the reply key can do beside talking.
enum ReplyAction { kNextCaller = 8, kPreviousCaller = 9, kRemoveCaller = 10 };

// Reported for the reply key while a caller is waiting, whatever indicator is asked for.
constexpr int kReplyFlashRate = 3;

// Talking follows both the press and the release. The other actions happen on the press alone, so
// one push of the button moves or removes once. Any other `action` does nothing.
void UpdateReplyKey(ReplyChannelKeyset& reply, int action, bool on) {
    if (action == EKeyIndicator_Talk) reply.activate(on);
    if (action == kNextCaller && on) reply.changePosition(1);
    if (action == kPreviousCaller && on) reply.changePosition(-1);
    if (action == kRemoveCaller && on) reply.removeAt(-1);
}

}  // namespace

// Changes the mode and goes back to the default role, whatever role was set before. The known
// roles are kept. The server isn't told of the role here; setRole() does that.
int IClientController::setAppMode(int mode) {
    Locked([&] {
        CONTROLLER_LOG(4, "setAppMode: " << mode);
        panel_.SetMode({mode});
        // Must come before the reset, which applies the role that `roleId_` names. If that role
        // hasn't been read yet, the keys are left reset.
        roleId_ = kDefaultRole;
        resetAllKeysets(false, "setAppMode");
        panel_.cleanupState();
    });
    return 0;
}

// An id of 0 or below stands for the default role, so -1 selects role 5. A text creates or updates
// the role; without one the role must be known already. While the server is offline just the
// choice is stored, and OnDataConnectionStatus() calls this again once the connection is ready.
int IClientController::setRole(int roleId, std::optional<std::string_view> roleJson, bool fromServer) {
    const int role = roleId > 0 ? roleId : kDefaultRole;
    return Locked([&] {
        const bool changed = role != roleId_;
        if (changed) CONTROLLER_LOG(4, "SetRole Role changed from:" << roleId_ << " tp " << role);
        if (roleJson) {
            // Stays in force for later calls without a text, as each reset of the keys passes it
            // to the panel.
            roleFromJson_ = fromServer;
            roles_[role].readFromJson(*roleJson);
        } else if (!roles_.contains(role)) {
            CONTROLLER_LOG(4, "SetRole Role with Id:" << role << " does not exist");
            // Leaves before `roleId_` is changed, so the former role stays in use.
            return 1;
        }
        if (changed) panel_.cleanupState();
        roleId_ = role;

        // The rest is done when the connection becomes ready.
        if (!connections_.server.online) return 0;
        CONTROLLER_LOG(4, "SetRole: Connection is Ready");
        core_.SetConnectionConfigKey(connections_.server.id, getConnectionConfigKey());
        // Setting the same role again leaves the priorities out, unless a server log-on has
        // started or the role's text came from the server.
        resetAllKeysets(changed || serverLogonStarted_ || roleFromJson_, "setRole");
        // The reset has closed the gate but released no key. If a talk key is still held, this
        // opens the gate again; with none held it stays closed.
        gate_.Update(talkingKeys_.empty(), true);
        requestConferences();
        core_.ChangeParticipantRole(connections_.server.id, role);
        CONTROLLER_LOG(4, "SetRole: Role was set to "
                              << role << " (reset keyset, apply priority and configKey, request conferences)");
        return 0;
    });
}

// Closes the gate, resets the keys and applies the current role to them. With an unknown role the
// keys just stay reset. The gate stays closed even if a talk key is held; setRole() opens it again
// itself.
void IClientController::resetAllKeysets(bool applyPriority, std::string_view reason) {
    Locked([&] {
        CONTROLLER_LOG(4, "ResetAllKeys priority role:: " << roleId_ << " reason:" << reason);
        gate_.Update(true, false);
        panel_.ResetKeys();

        const auto role = roles_.find(roleId_);
        if (role == roles_.end()) return;
        CONTROLLER_LOG(4, "ResetAllKeys found Role with Keyset Size: " << role->second.keysets.size());
        panel_.ApplyRole(role->second, applyPriority, roleFromJson_);
    });
}

void IClientController::updateKey(GlobalKey globalKey, int subKey, int state) {
    Locked([&] {
        CONTROLLER_LOG(16, "updateKey() IClientController Update Key with GlobalKey( " << globalKey << " / " << subKey
                                                                                       << " ) = " << state);
        if (IsChannelKey(globalKey)) {
            UpdateChannelKey(globalKey, subKey, state);
        } else {
            // The two buttons of a matrix key have consecutive numbers: key 0x10004 with `subKey`
            // 1 is button 0x10005.
            UpdateMatrixKey(globalKey + static_cast<GlobalKey>(subKey), state);
        }
    });
}

void IClientController::UpdateChannelKey(GlobalKey globalKey, int subKey, int state) {
    auto* reply = panel_.getReplyKeyset();
    // Leaves before the key is noted as talking; otherwise a reply key that doesn't exist would
    // hold the gate open.
    if (globalKey == kReplyKey && !reply) return;

    if (subKey == EKeyIndicator_Talk && state >= 1) {
        // Also for a key that counts as down already: a reset closes the gate, and releases no key.
        talkingKeys_.insert(globalKey);
        gate_.Update(false, false);
    } else if (subKey == EKeyIndicator_Talk) {
        talkingKeys_.erase(globalKey);
        // The gate closes with the last talk key: with two held, releasing one leaves it open for
        // the other.
        if (talkingKeys_.empty()) gate_.Update(true, false);
    }

    if (globalKey == kReplyKey) {
        UpdateReplyKey(*reply, subKey, state != 0);
    } else if (auto* keyset = panel_.getChannel(globalKey)) {
        keyset->updateKey(subKey, state != 0);
    }
}

// Sends a button's state to the matrix, whether or not the panel knows the button. The gate is
// opened beforehand for a press of the reply key, or of a button with the mute relay whose state
// is still 0. After that the matrix's own mute events move the gate.
void IClientController::UpdateMatrixKey(GlobalKey button, int state) {
    const auto* pressed = state == 1 ? panel_.getButton(button) : nullptr;
    if (pressed && (pressed->isReplyKey() || (pressed->isMuteRelayEnabled() && pressed->getIntercomState(0) == 0)))
        gate_.OpenBriefly();
    // Undoes the packing of the button: 0x10005 is sent as key 5 in region 1.
    core_.MdxUpdatekey(connections_.matrix.id, static_cast<int>(button & 0xFFFF), static_cast<int>(button >> 16),
                       state);
}

// `question` may be a member function or a lambda, as std::invoke takes both. Without the key the
// result is value-initialised: 0, false or an empty label, and nothing for a question that returns
// void. The return type is deduced, so this must be defined before its first use.
template <class Question>
auto IClientController::AskKey(GlobalKey globalKey, Question question) {
    return Locked([&] {
        auto* key = panel_.getKeyset(globalKey);
        return key ? std::invoke(question, *key) : std::invoke_result_t<Question, TVNKeyset&>();
    });
}

// As AskKey(), but for channel keys: where getChannel() finds none, the answer is zero.
template <class Question>
auto IClientController::AskChannel(GlobalKey globalKey, Question question) {
    return Locked([&] {
        auto* key = panel_.getChannel(globalKey);
        return key ? std::invoke(question, *key) : std::invoke_result_t<Question, ChannelKeyset&>();
    });
}

bool IClientController::ksCreateKey(int type, GlobalKey globalKey) {
    return Locked([&] { return panel_.CreateKey(type, globalKey); });
}

void IClientController::ksResetKey(GlobalKey globalKey) {
    AskKey(globalKey, [](TVNKeyset& key) {
        CONTROLLER_LOG(16, "Reset button for globalKey " << key.getGlobalKey());
        key.reset();
    });
}

bool IClientController::ksIsReplyKey(GlobalKey globalKey) {
    return AskKey(globalKey, &TVNKeyset::isReplyKey);
}

bool IClientController::ksIsKeyOnline(GlobalKey globalKey) {
    return AskKey(globalKey, &TVNKeyset::isOnline);
}

int IClientController::ksGetIntercomType(GlobalKey globalKey) {
    return AskKey(globalKey, &TVNKeyset::getIntercomType);
}

// A negative state of a key becomes 0, so the host can't tell it from a state of 0. The reply key
// answers from its own indicator state instead.
int IClientController::ksGetIntercomState(GlobalKey globalKey, int indicator) {
    if (globalKey != kReplyKey)
        return AskKey(globalKey, [&](const TVNKeyset& key) { return std::max(key.getIntercomState(indicator), 0); });
    return Locked([&] {
        const auto* reply = panel_.getReplyKeyset();
        return reply ? reply->getIndicatorState(indicator) : 0;
    });
}

// The reply key counts as flashing while its state is kWaiting; other keys answer for themselves.
bool IClientController::ksGetIntercomFlashing(GlobalKey globalKey) {
    if (globalKey == kReplyKey) return ksGetIntercomState(kReplyKey, 0) == ReplyChannelKeyset::kWaiting;
    return AskKey(globalKey, &TVNKeyset::isFlashing);
}

int IClientController::ksGetIntercomFlashRate(GlobalKey globalKey, int indicator) {
    if (globalKey == kReplyKey) return ksGetIntercomFlashing(kReplyKey) ? kReplyFlashRate : 0;
    return AskKey(globalKey, [&](const TVNKeyset& key) { return std::max(key.getIntercomFlashRate(indicator), 0); });
}

int IClientController::ksGetCurrentVolume(GlobalKey globalKey) {
    return AskKey(globalKey, &TVNKeyset::getCurrentVolume);
}

// Returns 0 whether or not there is such a channel key.
int IClientController::ksSetCurrentVolume(GlobalKey globalKey, int volume) {
    AskChannel(globalKey, [&](ChannelKeyset& keyset) { keyset.setCurrentVolume(volume, -1); });
    return 0;
}

// Gives 0 for an unknown key too, which looks the same as a priority of 0.
int IClientController::ksGetCurrentPriority(GlobalKey globalKey, bool withFlag) {
    return AskChannel(globalKey, [&](const ChannelKeyset& keyset) { return keyset.getCurrentPriority(withFlag); });
}

int IClientController::ksSetCurrentPriority(GlobalKey globalKey, int priority) {
    return AskChannel(globalKey,
                      [&](ChannelKeyset& keyset) { return keyset.setCurrentPriority(priority, true, false); });
}

std::u32string IClientController::ksGetLabel(GlobalKey globalKey) {
    return AskKey(globalKey, &TVNKeyset::getLabel);
}

// Gives 0 where there is no such channel key.
long IClientController::ksGetConfId(GlobalKey globalKey) {
    return AskChannel(globalKey, &ChannelKeyset::getConference);
}
