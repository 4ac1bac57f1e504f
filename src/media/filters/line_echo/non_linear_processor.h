/// Suppresses the echo that is left while only the far end speaks, and fades the line back in afterwards.
/// One thread at a time.
#pragma once

#include <cstdint>

struct NlpParams {
    std::uint32_t nlp_ratio = 0;        ///< The reference must be this many times louder than the error to start.
    std::uint32_t nlp_att_ratio = 0;    ///< The same for attenuation to set in.
    std::uint32_t nlp_avg_weight = 0;   ///< Levels move by 1 / 2^weight per sample.
    std::uint32_t nlp_noise_thr = 0;    ///< An error level below this counts as noise.
    std::uint32_t nlp_att = 0;          ///< The divisor while attenuating.
    std::uint32_t nlp_fade_period = 0;  ///< Samples from full attenuation back to none.
};

class NonLinearProcessor {
public:
    explicit NonLinearProcessor(const NlpParams& params);

    std::int16_t Process(std::int16_t reference, std::int16_t error);
    void Reset() { *this = NonLinearProcessor{params_}; }

private:
    /// An exponential average.
    struct LevelTracker {
        void Follow(std::int64_t value, std::uint32_t weight);

        std::int64_t accumulator = 0;
        std::int64_t level = 0;
    };

    std::int64_t Suppress(std::int64_t error);
    std::int64_t FadeIn(std::int64_t error);

    NlpParams params_;
    bool active_ = false;
    bool attenuating_ = false;
    LevelTracker reference_;
    LevelTracker error_;
    LevelTracker noise_;
    std::uint32_t fadeCounter_ = 0;
    std::int64_t fadeDivisor_;
};
