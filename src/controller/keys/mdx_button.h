#pragma once

#include <array>

#include "controller/keys/keyset.h"

/// A button of a matrix panel, with the twelve indicators that the matrix sets.
///
/// Two buttons may form one key. The first, the primary, then holds the indicators that they share, and each answers
/// for the other where it has nothing to show itself. Threads: as TVNKeyset.
class MdxButton final : public TVNKeyset {
public:
    /// Given a `partner`, makes that the primary of a pair.
    MdxButton(bool replyKey, GlobalKey globalKey, MdxButton* partner);
    /// Leaves the partner a single button.
    ~MdxButton() override;

    void reset() override;
    /// A rate of 0 is off, 15 is lit, and any other flashes.
    void setIndicator(int indicator, int value, int rate) override;
    /// A negative indicator asks whether the key is active, and at which rate it flashes.
    int getIntercomState(int indicator) const override;
    int getIntercomFlashRate(int indicator) const override;
    /// Bit 0: the talk indicator is lit. Bit 1: the listen indicator is.
    int getIntercomType() const override { return Primary().intercomType_; }
    int getCurrentVolume() const override { return Primary().volume_; }
    std::u32string getLabel() const override;
    bool isReplyKey() const override { return replyKey_; }
    bool isFlashing() const override { return flashing_; }

    /// Whether pressing the key should open the microphone ahead of the matrix's word.
    bool isMuteRelayEnabled() const;

private:
    struct PanelButtonIndicator {
        int value = -1;
        int rate = 0;
    };

    bool IsSecondary() const { return partner_ && !primary_; }
    const MdxButton& Primary() const { return IsSecondary() ? *partner_ : *this; }
    /// The indicator of the pair that shows for this button.
    const PanelButtonIndicator& Shown(int indicator) const;
    void Clear();
    void DeriveState();

    const bool replyKey_;
    MdxButton* partner_;
    bool primary_ = false;

    std::array<PanelButtonIndicator, 12> indicators_;
    int volume_ = -1;
    int intercomType_ = 0;
    bool active_ = false;
    bool flashing_ = false;
    int flashRate_ = 0;
};
