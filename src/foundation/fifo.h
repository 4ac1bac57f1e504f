#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "foundation/check.h"

/// A queue in a fixed ring, which keeps one of its slots free. Not thread-safe.
template <class T, std::size_t Slots>
class FCFifo {
public:
    static constexpr std::size_t kCapacity = Slots - 1;

    std::size_t Size() const { return (write_ + Slots - read_) % Slots; }
    bool Empty() const { return read_ == write_; }
    bool Full() const { return Size() == kCapacity; }

    /// False, with `value` left alone, when the ring is full.
    bool Push(T&& value) {
        if (Full()) return false;
        slots_[write_] = std::move(value);
        write_ = (write_ + 1) % Slots;
        return true;
    }

    const T& Front() const {
        FC_CHECK(!Empty());
        return slots_[read_];
    }

    T Pop() {
        FC_CHECK(!Empty());
        T value = std::move(slots_[read_]);
        read_ = (read_ + 1) % Slots;
        return value;
    }

private:
    std::array<T, Slots> slots_{};
    std::size_t read_ = 0;
    std::size_t write_ = 0;
};
