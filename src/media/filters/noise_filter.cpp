#include "media/filters/noise_filter.h"

#include <speex/speex_preprocess.h>

namespace {

constexpr int kNoiseSuppressionDb = -15;
constexpr float kAgcLevel = 8000;
constexpr int kAgcMaxGainDb = 5;
constexpr int kAgcRiseDbPerSecond = 12;
constexpr int kAgcFallDbPerSecond = -40;

}  // namespace

std::unique_ptr<NoiseFilter> ivpmedia_dsp_filter_create(std::chrono::milliseconds frameDuration, std::uint32_t rate,
                                                        bool denoise, bool vad, bool agc) {
    const auto frameSamples = static_cast<int>(frameDuration.count() * (rate / 1000));
    if (frameSamples <= 0) return nullptr;
    SpeexPreprocessState* state = speex_preprocess_state_init(frameSamples, static_cast<int>(rate));
    if (!state) return nullptr;

    const auto set = [state](int request, auto value) { speex_preprocess_ctl(state, request, &value); };
    set(SPEEX_PREPROCESS_SET_DENOISE, int{denoise});
    if (denoise) set(SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, kNoiseSuppressionDb);
    set(SPEEX_PREPROCESS_SET_AGC, int{agc});
    if (agc) {
        set(SPEEX_PREPROCESS_SET_AGC_LEVEL, kAgcLevel);
        set(SPEEX_PREPROCESS_SET_AGC_MAX_GAIN, kAgcMaxGainDb);
        set(SPEEX_PREPROCESS_SET_AGC_INCREMENT, kAgcRiseDbPerSecond);
        set(SPEEX_PREPROCESS_SET_AGC_DECREMENT, kAgcFallDbPerSecond);
    }
    // It is off by default, and the library prints a warning whenever it is set at all.
    if (vad) set(SPEEX_PREPROCESS_SET_VAD, 1);
    set(SPEEX_PREPROCESS_SET_DEREVERB, 0);
    return std::make_unique<NoiseFilter>(
        NoiseFilter{{state, speex_preprocess_state_destroy}, static_cast<std::size_t>(frameSamples)});
}

std::size_t ivpmedia_dsp_filter_process(NoiseFilter& filter, std::span<std::int16_t> samples) {
    std::size_t done = 0;
    for (; samples.size() - done >= filter.frameSamples; done += filter.frameSamples) {
        speex_preprocess_run(filter.state.get(), samples.data() + done);
    }
    return done;
}
