/// Measures the energy of captured blocks, and decides from it whether the user is talking.
/// One thread at a time. A detector is a plain value: making one allocates nothing.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

/// Levels are logarithmic, from 0 to 127: each step of 16 doubles the amplitude. Times are counted in blocks.
struct ivpmedia_silence_dect_ {
    /// What an adaptive detector has seen since it last moved its threshold.
    struct Period {
        std::uint32_t quietestAbove = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t loudestBelow = 0;
        std::uint32_t blocksAbove = 0;
        std::uint32_t blocksBelow = 0;
    };

    bool adaptive = false;
    bool inTalkBurst = false;
    std::uint32_t threshold = 0;  ///< A block of a greater level is loud.
    std::uint32_t adaptationPeriod = 0;
    std::uint32_t talkHang = 0;     ///< Loud blocks in a row that start a talk burst.
    std::uint32_t silenceHang = 0;  ///< Quiet blocks in a row that end it.
    Period period;
    std::uint32_t disagreeingBlocks = 0;
};

/// `threshold` is a linear energy.
ivpmedia_silence_dect_ ivpmedia_fixed_silence_dect_create(int threshold, std::uint32_t talkHang,
                                                          std::uint32_t silenceHang);

/// A detector whose threshold follows the noise floor, one step every `period` blocks.
ivpmedia_silence_dect_ ivpmedia_adaptive_silence_dect_create(std::uint32_t period, std::uint32_t talkHang,
                                                             std::uint32_t silenceHang);

/// Sets `energy` to the mean magnitude of `samples` without their DC offset, which `dcState` (0 at first) tracks from
/// block to block. Returns 1 for talk and 0 for silence; always 1 without a detector; -1 for an empty block.
int ivpmedia_process_audio_data(ivpmedia_silence_dect_* detector, std::span<const std::int16_t> samples,
                                std::uint32_t& energy, std::int32_t& dcState);

/// The G.711 mu-law byte of a linear sample.
std::uint8_t conv_linear_to_ulaw(int sample);
