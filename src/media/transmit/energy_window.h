#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

/// Smooths the energies of captured blocks into the energy that a packet declares. One thread at a time.
class EnergyWindow {
public:
    /// Forgets every value, and from now on spans three packets as far as it can.
    void Reset(std::size_t blocksPerFrame) {
        values_ = {};
        size_ = std::min(kPackets * blocksPerFrame, values_.size());
        oldest_ = 0;
    }

    std::size_t Size() const { return size_; }

    void Record(std::uint32_t energy) {
        values_[oldest_] = energy;
        if (++oldest_ == size_) oldest_ = 0;
    }

    /// The mean with weights that rise from 1 for the oldest block.
    std::uint16_t WeightedMean() const {
        std::size_t sum = 0;
        std::size_t index = oldest_;
        for (std::size_t weight = 1; weight <= size_; ++weight) {
            sum += weight * values_[index];
            if (++index == size_) index = 0;
        }
        const std::size_t weights = std::max<std::size_t>(size_ * (size_ + 1) / 2, 1);
        return static_cast<std::uint16_t>(sum / weights);
    }

private:
    static constexpr std::size_t kPackets = 3;

    std::array<std::uint32_t, 30> values_{};
    std::size_t size_ = kPackets;
    std::size_t oldest_ = 0;
};
