#include "controller/keys/channel_keyset.h"

#include "controller/keys/reply_keyset.h"
#include "foundation/clock.h"
#include "foundation/log.h"

#define KEYSET_LOG(...) FC_LOG(8, "Collections", "ChannelKeyset:" << __VA_ARGS__)

namespace {

constexpr GlobalKey kFirstChannelKey = 0x10000000;
constexpr int kPriorityLockFlag = 128;

enum ConferenceStatus { kLeave = 0, kListenOnly = 1, kTalkAndListen = 2, kTalkOnly = 3 };

bool Talks(int status) {
    return status == kTalkAndListen || status == kTalkOnly;
}

bool Listens(int status) {
    return status == kTalkAndListen || status == kListenOnly;
}

int StatusOf(bool talk, bool listen) {
    if (talk) return listen ? kTalkAndListen : kTalkOnly;
    return listen ? kListenOnly : kLeave;
}

std::chrono::seconds WholeSecondsNow() {
    return std::chrono::floor<std::chrono::seconds>(SteadyClock::now().time_since_epoch());
}

}  // namespace

ChannelKeyset::ChannelKeyset(GlobalKey globalKey, ChannelContext& context) : TVNKeyset(globalKey), context_(context) {
    ChannelKeyset::reset();
}

void ChannelKeyset::reset() {
    if (state_.conferenceId != kNoConference) context_.commands.updateConference(state_.conferenceId, kLeave);
    state_ = {};
    if (getGlobalKey() == kFirstChannelKey) KEYSET_LOG(" reset priority and lock flag");
}

void ChannelKeyset::setIndicator(int indicator, int value, int /*rate*/) {
    KEYSET_LOG("setIndicator k:" << getGlobalKey() << " i:" << indicator << " v:" << value);
    if (!HasIndicator(indicator)) return;
    state_.indicators[indicator] = value;

    if (indicator != EKeyIndicator_Call || state_.ownCall) return;
    if (value == 0) {
        startCallExpiry();
    } else {
        clearCallExpiry();
        if (context_.theReplyKeyset) context_.theReplyKeyset->add(*this);
    }
}

int ChannelKeyset::getIntercomState(int indicator) const {
    return HasIndicator(indicator) ? state_.indicators[indicator] : 0;
}

int ChannelKeyset::getIntercomFlashRate(int indicator) const {
    return indicator == EKeyIndicator_Call && getIntercomState(indicator) != 0 ? 1 : 0;
}

int ChannelKeyset::getIntercomType() const {
    if (state_.conferenceId == kNoConference) return 0;
    int mask = 0;
    for (std::size_t key = 0; key < state_.keyTypes.size(); ++key) {
        if (state_.keyTypes[key] != EKeyIndicator_None) mask |= 1 << key;
    }
    return mask;
}

void ChannelKeyset::setCurrentVolume(int volume, int priority) {
    if (priority >= 0) state_.priority = priority;
    state_.volume = volume;
    context_.commands.setVolumeOnConference(state_.conferenceId, volume, priority);
}

int ChannelKeyset::getCurrentPriority(bool withLockFlag) const {
    return withLockFlag && state_.priorityLocked ? state_.priority | kPriorityLockFlag : state_.priority;
}

bool ChannelKeyset::setCurrentPriority(int priority, bool apply, bool locked) {
    KEYSET_LOG("setCurrentPriority k:" << getGlobalKey() << " p:" << priority << " apply:" << apply
                                       << " locked:" << locked);
    if (state_.priorityLocked) return false;
    if (priority >= 0) {
        state_.priority = priority;
        if (apply) context_.commands.setVolumeOnConference(state_.conferenceId, state_.volume, priority);
        state_.priorityLocked = locked;
    }
    return true;
}

void ChannelKeyset::setConference(long conferenceId, bool autoListen) {
    state_.conferenceId = conferenceId;
    state_.conferenceStatus = kLeave;
    if (const auto last = context_.lastConfState.find(static_cast<std::uint32_t>(conferenceId));
        last != context_.lastConfState.end()) {
        state_.conferenceStatus = last->second;
        KEYSET_LOG(" setconference on k:" << getGlobalKey() << " using last State " << last->second);
    } else if (autoListen && getLabel() != U"@") {
        state_.conferenceStatus = kListenOnly;
        KEYSET_LOG(" setconference on k:" << getGlobalKey() << " using autoListen ");
    }
}

void ChannelKeyset::setConferenceStatus(int status, bool applyAsCurrent) {
    state_.reportedStatus = status;
    if (status >= kLeave && status <= kTalkOnly) {
        state_.indicators[EKeyIndicator_Talk] = Talks(status);
        state_.indicators[EKeyIndicator_Listen] = Listens(status);
    }
    if (applyAsCurrent) state_.conferenceStatus = status;
}

void ChannelKeyset::refreshConferenceStatus() {
    const int wanted = state_.conferenceStatus;
    KEYSET_LOG("refreshConference k:" << getGlobalKey() << " cfs:" << wanted);
    state_.conferenceStatus = kLeave;
    if (Talks(wanted)) updateKey(EKeyIndicator_Talk, true);
    if (Listens(wanted)) updateKey(EKeyIndicator_Listen, true);
}

void ChannelKeyset::updateKey(int action, bool on) {
    const int status = state_.conferenceStatus;
    switch (action) {
        case EKeyIndicator_Talk:
            if (on != Talks(status)) {
                ChangeStatus(StatusOf(on, Listens(status)));
            } else {
                KEYSET_LOG("updateKey Update called, but not required k:" << getGlobalKey() << " cfs:" << status
                                                                          << " ns:0");
            }
            break;
        case EKeyIndicator_Listen:
            if (on != Listens(status)) ChangeStatus(StatusOf(Talks(status), on));
            break;
        case EKeyIndicator_Call:
            state_.ownCall = on;
            context_.commands.sendConferenceCallSignal(state_.conferenceId, on);
            break;
        case EKeyIndicator_Event1:
        case EKeyIndicator_Event2:
            context_.commands.sendConferenceEventSignal(state_.conferenceId, action == EKeyIndicator_Event1 ? 1 : 2,
                                                        on);
            break;
        case EKeyIndicator_RMK:
            if (on) context_.commands.sendConferenceRMKSignal(state_.conferenceId);
            break;
        default:
            break;
    }
}

void ChannelKeyset::ChangeStatus(int status) {
    KEYSET_LOG("updateKey k:" << getGlobalKey() << " cfs:" << state_.conferenceStatus << " ns:" << status);
    state_.conferenceStatus = status;
    context_.lastConfState[static_cast<std::uint32_t>(state_.conferenceId)] = status;
    context_.commands.updateConference(state_.conferenceId, status);

    // Outside the conference nobody will tell us that a signal has ended.
    if (status != kLeave) return;
    for (const int signal : {EKeyIndicator_Call, EKeyIndicator_Event1, EKeyIndicator_Event2})
        setIndicator(signal, 0, 0);
}

void ChannelKeyset::startCallExpiry() {
    state_.callExpiry = WholeSecondsNow() + std::chrono::seconds{10};
}

bool ChannelKeyset::hasCallExpired() const {
    return state_.callExpiry && *state_.callExpiry < WholeSecondsNow();
}
