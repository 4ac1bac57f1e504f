#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

/// Names a key of the panel: with bit 28 a channel keyset, without it a matrix button, as region << 16 | key number.
using GlobalKey = std::uint32_t;

/// The key on which the operator answers whoever calls.
inline constexpr GlobalKey kReplyKey = 0x1001000C;

constexpr bool IsChannelKey(GlobalKey key) {
    return (key & 0x10000000) != 0;
}

/// The type of one of a keyset's four keys, what pressing it does, and the indicator that shows it.
enum EKeyIndicator : int {
    EKeyIndicator_None = 0,
    EKeyIndicator_Talk = 1,
    EKeyIndicator_Listen = 2,
    EKeyIndicator_TalknListen = 3,
    EKeyIndicator_Call = 4,
    EKeyIndicator_Event1 = 5,
    EKeyIndicator_Event2 = 6,
    EKeyIndicator_RMK = 7,
};

using KeyTypes = std::array<EKeyIndicator, 4>;

/// What every key of the panel can be asked. No key has a lock: the controller serialises all access.
class TVNKeyset {
public:
    explicit TVNKeyset(GlobalKey globalKey) : globalKey_(globalKey) {}
    TVNKeyset(const TVNKeyset&) = delete;
    TVNKeyset& operator=(const TVNKeyset&) = delete;
    virtual ~TVNKeyset() = default;

    virtual void reset() = 0;
    /// An indicator that the key does not have is ignored, and reads as 0.
    virtual void setIndicator(int indicator, int value, int rate) = 0;
    virtual int getIntercomState(int indicator) const = 0;
    virtual int getIntercomFlashRate(int indicator) const = 0;
    virtual int getIntercomType() const = 0;
    virtual int getCurrentVolume() const = 0;
    virtual bool isOnline() const { return true; }
    virtual bool isReplyKey() const { return false; }
    virtual bool isFlashing() const { return false; }

    /// Drops the blanks at both ends.
    void setLabel(std::u32string_view label) {
        label.remove_prefix(std::min(label.find_first_not_of(U' '), label.size()));
        label_ = label.substr(0, label.find_last_not_of(U' ') + 1);
    }
    virtual std::u32string getLabel() const { return label_; }

    GlobalKey getGlobalKey() const { return globalKey_; }

private:
    const GlobalKey globalKey_;
    std::u32string label_;
};
