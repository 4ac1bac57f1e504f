#include "controller/keys/mdx_button.h"

#include <algorithm>

#include "foundation/log.h"

namespace {

enum Indicator { kTalk = 0, kListen = 1, kOptions = 2, kFlags = 3, kVolume = 8, kLast = 11 };

constexpr int kTalkLit = 1;
constexpr int kListenLit = 2;
constexpr int kSteadyRate = 15;
constexpr int kMuteRelayOption = 0x20;

bool IsShared(int indicator) {
    return indicator <= kOptions || indicator == kVolume || indicator == kLast;
}

bool Flashes(int rate) {
    return rate != 0 && rate != kSteadyRate;
}

}  // namespace

MdxButton::MdxButton(bool replyKey, GlobalKey globalKey, MdxButton* partner)
    : TVNKeyset(globalKey), replyKey_(replyKey), partner_(partner) {
    if (!partner) return;
    partner->partner_ = this;
    partner->primary_ = true;
}

MdxButton::~MdxButton() {
    if (partner_) partner_->partner_ = nullptr;
}

void MdxButton::reset() {
    Clear();
    if (partner_ && primary_) partner_->Clear();
}

void MdxButton::Clear() {
    setLabel(U"");
    indicators_ = {};
    volume_ = -1;
    DeriveState();
    // A secondary clears what it shares, too.
    for (int indicator = 0; indicator <= kLast; ++indicator) setIndicator(indicator, -1, 0);
}

void MdxButton::setIndicator(int indicator, int value, int rate) {
    if (indicator < 0 || indicator > kLast || (indicator == kOptions && IsSecondary())) return;

    MdxButton& target = IsShared(indicator) && IsSecondary() ? *partner_ : *this;
    target.indicators_[indicator] = {value, rate};
    if (indicator == kVolume) target.volume_ = rate > 0 ? value : -1;
    if (indicator == kTalk || indicator == kListen) target.DeriveState();
}

void MdxButton::DeriveState() {
    const auto& talk = indicators_[kTalk];
    const auto& listen = indicators_[kListen];
    active_ = talk.value == 1 || listen.value == 1;
    if (!Flashes(talk.rate) && !Flashes(listen.rate)) flashing_ = false;
    if (talk.value < 1 && listen.value < 1 && talk.rate == 0 && listen.rate == 0) {
        intercomType_ = 0;
        return;
    }

    if (const int lit = (talk.rate > 0 ? kTalkLit : 0) | (listen.rate > 0 ? kListenLit : 0); lit != 0)
        intercomType_ = lit;
    FC_LOG(16, "General", "MdxIndicator::setInterComType() key: " << getGlobalKey() << " type: " << intercomType_);
    if (!active_ || intercomType_ == 0) return;

    const bool byListen = intercomType_ == kListenLit || ((intercomType_ & kListenLit) != 0 && Flashes(listen.rate));
    const int rate = byListen ? listen.rate : talk.rate;
    flashing_ = Flashes(rate);
    if (flashing_) flashRate_ = rate;
}

const MdxButton::PanelButtonIndicator& MdxButton::Shown(int indicator) const {
    if (IsShared(indicator)) return Primary().indicators_[indicator];
    return partner_ && indicators_[indicator].rate < 1 ? partner_->indicators_[indicator] : indicators_[indicator];
}

int MdxButton::getIntercomState(int indicator) const {
    if (indicator < 0) return active_;
    if (indicator > kLast) return 0;
    if (indicator == kFlags && partner_)
        return std::max(indicators_[kFlags].value, 0) | std::max(partner_->indicators_[kFlags].value, 0);
    return Shown(indicator).value;
}

int MdxButton::getIntercomFlashRate(int indicator) const {
    if (indicator < 0) return flashRate_;
    return indicator > kLast ? 0 : Shown(indicator).rate;
}

std::u32string MdxButton::getLabel() const {
    const auto own = TVNKeyset::getLabel();
    return own.empty() && partner_ ? partner_->TVNKeyset::getLabel() : own;
}

bool MdxButton::isMuteRelayEnabled() const {
    FC_LOG(32, "General",
           "MdxIndicator::isMuteRelayEnabled() mGlobalKey: " << getGlobalKey() << ", mIntercomType: " << intercomType_
                                                             << ", value: " << indicators_[kOptions].value);
    return (intercomType_ & kTalkLit) != 0 && (Shown(kOptions).value & kMuteRelayOption) != 0;
}
