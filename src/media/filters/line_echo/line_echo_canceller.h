/// Cancels the echo of a wired audio line: an adaptive filter that learns during a training period and keeps its taps
/// in a file, followed by a non-linear processor. Calls do not use it. One thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "media/filters/line_echo/adaptive_filter.h"
#include "media/filters/line_echo/non_linear_processor.h"

struct LineEchoParams {
    bool filterOn = false;  ///< The taps are then loaded from the file, at creation and at each update.
    bool nlpOn = false;
    NlpParams nlp;
};

struct ec_state {
    LineEchoParams params;
    std::filesystem::path tapsFile;
    AdaptiveFilter filter;
    NonLinearProcessor nlp;
    bool training = false;
    std::optional<LineEchoParams> pending;  ///< Takes effect with the next buffer.
};

/// `tail` is the filter's length in samples. Null when both stages are off.
std::unique_ptr<ec_state> ivpmedia_line_echo_canceler_create(const LineEchoParams& params, std::size_t tail,
                                                             std::filesystem::path tapsFile = "/mnt/flash/taps");

/// Forgets the signal, the taps and the levels.
void ivpmedia_line_echo_canceler_reset(ec_state& lec);
void ivpmedia_line_echo_canceler_update(ec_state& lec, const LineEchoParams& params);

void ivpmedia_line_echo_canceler_save_filter(const ec_state& lec);
/// Keeps the present taps unless the file holds exactly as many.
void ivpmedia_line_echo_canceler_load_filter(ec_state& lec);

/// Starts to learn from scratch; the non-linear processor rests meanwhile.
void ivpmedia_line_echo_canceler_adapt_start(ec_state& lec);
/// Ends the training and saves the taps.
void ivpmedia_line_echo_canceler_adapt_stop(ec_state& lec);

/// There is nothing to profile.
inline void ivpmedia_line_echo_canceler_profile_start(ec_state& /*lec*/) {}
inline void ivpmedia_line_echo_canceler_profile_stop(ec_state& /*lec*/) {}

/// Writes `microphone` without the echo of `reference` to `output`. Returns 1, or 0 when the reference was silent, or
/// -1 when not every sample was processed.
int ivpmedia_line_echo_canceler_process(ec_state& lec, std::span<const std::int16_t> reference,
                                        std::span<const std::int16_t> microphone, std::span<std::int16_t> output);

/// The same for a reference that lags by `split` samples, which are taken from the end of `previousReference`.
/// Returns -99 when that is more than a buffer.
int ivpmedia_line_echo_canceler_process_split(ec_state& lec, std::span<const std::int16_t> previousReference,
                                              std::span<const std::int16_t> currentReference,
                                              std::span<const std::int16_t> microphone, std::span<std::int16_t> output,
                                              std::size_t split);

/// Returns the number of taps copied: all of them, or 0 when `out` is too short.
std::size_t ec_copy_coefficients(const ec_state& lec, std::span<std::int16_t> out);
/// Prints the taps on standard output, as the file holds them.
void ec_print_filter(const ec_state& lec);
