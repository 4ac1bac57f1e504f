#include "controller/keys/reply_keyset.h"

#include <algorithm>
#include <utility>

#include "controller/keys/channel_keyset.h"
#include "foundation/log.h"

#define REPLY_LOG(...) FC_LOG(8, "Collections", "ReplyChannelKeyset:" << __VA_ARGS__)

namespace {

constexpr int kAnswering = 3;
constexpr int kReleased = 4;
constexpr int kNeighboursIndicator = 6;

}  // namespace

void ReplyChannelKeyset::reset() {
    callers_.clear();
    top_ = -1;
    answering_ = nullptr;
    released_ = false;
    Report();
}

void ReplyChannelKeyset::add(ChannelKeyset& caller) {
    if (std::ranges::count(callers_, &caller) == 0) {
        callers_.push_back(&caller);
        top_ = std::max(top_, 0);
        REPLY_LOG("add k:" << caller.getGlobalKey() << " sz:" << Count() << " p:" << top_);
    }
    released_ = false;
    Report();
}

void ReplyChannelKeyset::remove(GlobalKey caller) {
    const auto found = std::ranges::find(callers_, caller, &ChannelKeyset::getGlobalKey);
    if (found != callers_.end()) Erase(static_cast<int>(found - callers_.begin()));
}

void ReplyChannelKeyset::removeAt(int position) {
    if (position < 0) position = top_;
    if (position < 0 || position >= Count()) return;
    REPLY_LOG("remove At: " << position);
    Erase(position);
}

void ReplyChannelKeyset::changePosition(int delta) {
    if (const long wanted = long{top_} + delta; Count() >= 2 && wanted >= 0 && wanted < Count()) {
        REPLY_LOG("change k:" << delta);
        top_ += delta;
        Report();
    }
    released_ = false;
}

void ReplyChannelKeyset::activate(bool on) {
    REPLY_LOG("activate status:" << on);
    if (on && !answering_ && !callers_.empty()) {
        answering_ = callers_[top_];
        released_ = false;
        answering_->clearCallExpiry();
        answering_->updateKey(EKeyIndicator_Talk, true);
        REPLY_LOG(" k:" << answering_->getGlobalKey() << " activated");
    } else if (!on && answering_) {
        auto& answered = *std::exchange(answering_, nullptr);
        REPLY_LOG(" k:" << answered.getGlobalKey() << " deactivated");
        released_ = true;
        answered.startCallExpiry();
        answered.updateKey(EKeyIndicator_Talk, false);
        Report(&answered);
    }
}

int ReplyChannelKeyset::getIndicatorState(int indicator) const {
    if (indicator == 0) return TopState();
    if (indicator != kNeighboursIndicator) return 0;
    return (top_ > 0 ? 1 : 0) + (top_ < Count() - 1 ? 2 : 0);
}

void ReplyChannelKeyset::periodicAction() {
    for (int index = 0; index < Count();) {
        if (callers_[index]->hasCallExpired()) {
            Erase(index);
        } else {
            ++index;
        }
    }
}

int ReplyChannelKeyset::TopState() const {
    if (callers_.empty()) return 0;
    if (answering_) return kAnswering;
    return released_ ? kReleased : kWaiting;
}

void ReplyChannelKeyset::Erase(int index) {
    const auto key = callers_[index]->getGlobalKey();
    callers_.erase(callers_.begin() + index);
    if (index == top_) released_ = false;
    top_ = std::min(top_, Count() - 1);
    REPLY_LOG("remove at:" << index << " k:" << key << " sz:" << Count() << " p:" << top_);
    Report();
}

void ReplyChannelKeyset::Report(const ChannelKeyset* shown) const {
    if (answering_) return;
    if (callers_.empty()) {
        REPLY_LOG("report Empty:");
        commands_.OnChannelReplyEvent({});
        return;
    }
    const auto key = (shown ? shown : callers_[top_])->getGlobalKey();
    REPLY_LOG("report top K:" << key);
    commands_.OnChannelReplyEvent(
        {.nextAvailable = top_<Count() - 1, .previousAvailable = top_> 0, .topKey = key, .topState = TopState()});
}
