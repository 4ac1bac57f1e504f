// The names in capitals are those of the blocks in Recommendation ITU-T G.722, which also gives the tables.

#include "media/codecs/g722_codec.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t kQmfTaps = 24;
constexpr std::size_t kQmfHistory = kQmfTaps - 2;
using QmfTaps = std::array<std::int16_t, kQmfTaps>;

/// The quadrature mirror filter, with its even and its odd taps each multiplied by a sign or by zero.
constexpr QmfTaps Qmf(int even, int odd) {
    constexpr std::array kHalf{3, -11, -11, 53, 12, -156, 32, 362, -210, -805, 951, 3876};
    QmfTaps taps{};
    for (std::size_t i = 0; i < kQmfTaps; ++i) {
        taps[i] = static_cast<std::int16_t>(kHalf[std::min(i, kQmfTaps - 1 - i)] * (i % 2 == 0 ? even : odd));
    }
    return taps;
}

constexpr QmfTaps kQmfLowPass = Qmf(1, 1);
constexpr QmfTaps kQmfHighPass = Qmf(-1, 1);
constexpr QmfTaps kQmfFirstSample = Qmf(0, 1);
constexpr QmfTaps kQmfSecondSample = Qmf(1, 0);

/// Q6, the low band's decision levels, times 16: a level is then the upper half of a 16-bit product, and all are
/// compared in a few vector instructions. The last three fill the vector.
constexpr std::size_t kLowLevelCount = 29;
constexpr auto kLowLevels = [] {
    std::array<std::uint16_t, 32> levels{35,   72,   110,  150,  190,  233,  276,  323,  370,  422,
                                         473,  530,  587,  650,  714,  786,  858,  940,  1023, 1121,
                                         1219, 1339, 1458, 1612, 1765, 1980, 2195, 2557, 2919};
    for (auto& level : levels) level *= 16;
    return levels;
}();
constexpr int kHighLevel = 564;

/// QQ6, QQ4 and QQ2, the outputs of the inverse quantisers, by code.
constexpr std::array<std::int16_t, 64> kLowOutput6{
    -136,  -136,  -136,  -136,  -24808, -21904, -19008, -16704, -14984, -13512, -12280, -11192, -10232,
    -9360, -8576, -7856, -7192, -6576,  -6000,  -5456,  -4944,  -4464,  -4008,  -3576,  -3168,  -2776,
    -2400, -2032, -1688, -1360, -1040,  -728,   24808,  21904,  19008,  16704,  14984,  13512,  12280,
    11192, 10232, 9360,  8576,  7856,   7192,   6576,   6000,   5456,   4944,   4464,   4008,   3576,
    3168,  2776,  2400,  2032,  1688,   1360,   1040,   728,    432,    136,    -432,   -136};
constexpr std::array<std::int16_t, 16> kLowOutput4{0,     -20456, -12896, -8968, -6288, -4240, -2584, -1200,
                                                   20456, 12896,  8968,   6288,  4240,  2584,  1200,  0};
constexpr std::array<std::int16_t, 4> kHighOutput{-7408, -1616, 7408, 1616};

/// WL and WH, the steps of the logarithmic scale factor, by code.
constexpr std::array<std::int16_t, 16> kLowLogStep{-60,  3042, 1198, 538, 334, 172, 58,  -30,
                                                   3042, 1198, 538,  334, 172, 58,  -30, -60};
constexpr std::array<std::int16_t, 4> kHighLogStep{798, -214, 798, -214};

/// ILB, one octave of the way back from the logarithm.
constexpr std::array<std::int16_t, 32> kAntilog{2048, 2093, 2139, 2186, 2233, 2282, 2332, 2383, 2435, 2489, 2543,
                                                2599, 2656, 2714, 2774, 2834, 2896, 2960, 3025, 3091, 3158, 3228,
                                                3298, 3371, 3444, 3520, 3597, 3676, 3756, 3838, 3922, 4008};

constexpr int Limit(int value, int low, int high) {
    value = value < low ? low : value;
    return value > high ? high : value;
}

constexpr std::int16_t Saturate(int value) {
    return static_cast<std::int16_t>(Limit(value, -32768, 32767));
}

/// `value`, negated when `sign` is negative. The signs of audio are random, so a branch here would be costly.
constexpr int WithSign(int value, int sign) {
    const int mask = sign >> 31;
    return (value ^ mask) - mask;
}

/// The adaptive predictor of one band: two poles and six zeros.
class Predictor {
public:
    int Estimate() const { return estimate_; }

    /// Takes the quantised difference between the signal and the estimate.
    [[gnu::always_inline]] void Update(int difference) {
        const int reconstructed = Saturate((estimate_ + difference) * 2);  // RECONS
        const int partial = zeroEstimate_ + difference;                    // PARREC
        UpdatePoles(partial);
        UpdateZeros(difference);
        const int poleEstimate = ((pole1_ * reconstructed) >> 15) + ((pole2_ * reconstructed1_) >> 15);  // FILTEP
        reconstructed1_ = reconstructed;
        estimate_ = Saturate(zeroEstimate_ + poleEstimate);  // PREDIC
    }

private:
    /// UPPOL2 and UPPOL1.
    [[gnu::always_inline]] void UpdatePoles(int partial) {
        const int sign1 = partial ^ partial1_;
        const int sign2 = partial ^ partial2_;
        const int coupling = WithSign(-Limit(pole1_, -8191, 8191), sign1) >> 5;
        pole2_ = Limit(coupling + WithSign(128, sign2) + ((pole2_ * 127) >> 7), -12288, 12288);
        const int bound = 15360 - pole2_;
        pole1_ = Limit(WithSign(192, sign1) + ((pole1_ * 255) >> 8), -bound, bound);
        partial2_ = partial1_;
        partial1_ = partial;
    }

    /// UPZERO, DELAYA and FILTEZ.
    [[gnu::always_inline]] void UpdateZeros(int difference) {
        const int step = difference == 0 ? 0 : 128;
        int newer = difference;
        int sum = 0;
#pragma GCC unroll 6
        for (std::size_t i = 0; i < zeros_.size(); ++i) {
            const int older = differences_[i];
            zeros_[i] = ((zeros_[i] * 255) >> 8) + WithSign(step, difference ^ older);
            sum += (zeros_[i] * newer) >> 14;
            differences_[i] = newer;
            newer = older;
        }
        zeroEstimate_ = sum;
    }

    int estimate_ = 0;
    int zeroEstimate_ = 0;
    int pole1_ = 0;
    int pole2_ = 0;
    int partial1_ = 0;
    int partial2_ = 0;
    int reconstructed1_ = 0;  ///< Doubled.
    std::array<int, 6> zeros_{};
    std::array<int, 6> differences_{};
};

/// One ADPCM band. Encoder and decoder keep theirs alike by adapting them to the same codes.
template <int MaxLogScale, int ScaleShift>
struct Band {
    static constexpr int ScaleOf(int log) { return ((kAntilog[(log >> 6) & 31] << (log >> 11)) >> ScaleShift) << 2; }

    int Dequantise(int output) const { return (scale * output) >> 15; }

    /// RECONS and LIMIT of the decoder.
    int Reconstruct(int output) const { return Limit(predictor.Estimate() + Dequantise(output), -16384, 16383); }

    [[gnu::always_inline]] void Adapt(int output, int logStep) {
        predictor.Update(Dequantise(output));
        logScale = Limit(((logScale * 127) >> 7) + logStep, 0, MaxLogScale);
        scale = ScaleOf(logScale);
    }

    Predictor predictor;
    int logScale = 0;
    int scale = ScaleOf(0);
};

/// What both directions keep. The filter works on a straight buffer, a chunk at a time, which lets it use vectors.
struct CoderState {
    static constexpr std::size_t kChunkPairs = 80;

    /// Only the upper four bits of the low band's code adapt it, so that the others may be lost on the way.
    [[gnu::always_inline]] void Adapt(int lowCode, int highCode) {
        low.Adapt(kLowOutput4[lowCode >> 2], kLowLogStep[lowCode >> 2]);
        high.Adapt(kHighOutput[highCode], kHighLogStep[highCode]);
    }

    int Filter(std::size_t pair, const QmfTaps& taps) const {
        const std::int16_t* window = signal.data() + 2 * pair;
        int sum = 0;
        for (std::size_t i = 0; i < kQmfTaps; ++i) sum += window[i] * taps[i];
        return sum;
    }

    void KeepHistoryAfter(std::size_t pairs) {
        std::copy(signal.begin() + 2 * pairs, signal.begin() + 2 * pairs + kQmfHistory, signal.begin());
    }

    Band<18432, 8> low;
    Band<22528, 10> high;
    std::array<std::int16_t, kQmfHistory + 2 * kChunkPairs> signal{};
};

/// QUANTL.
int QuantiseLow(int difference, int scale) {
    const auto magnitude = static_cast<std::int16_t>(difference ^ (difference >> 31));
    std::int16_t levelsAbove = 0;
    for (const std::uint16_t level : kLowLevels) {
        const auto scaled = static_cast<std::int16_t>((std::uint32_t{level} * static_cast<std::uint16_t>(scale)) >> 16);
        levelsAbove += scaled > magnitude ? 1 : 0;
    }
    const int interval = static_cast<int>(kLowLevelCount) - levelsAbove;
    // Codes count down from 61; negative ones from 31, but for the two smallest, which are 63 and 62.
    const int negativeOffset = interval < 2 ? 2 : -28;
    return 61 - interval + (negativeOffset & (difference >> 31));
}

/// QUANTH.
int QuantiseHigh(int difference, int scale) {
    const int magnitude = difference ^ (difference >> 31);
    return (difference >= 0 ? 2 : 0) + (magnitude < ((kHighLevel * scale) >> 12) ? 1 : 0);
}

class G722Encoder final : public AudioEncoder {
public:
    int encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> out) override {
        const std::size_t pairs = pcm.size() / 2;
        if (!accepts(pcm.size()) || pairs > out.size()) return kCodecRefused;
        for (std::size_t done = 0; done < pairs; done += CoderState::kChunkPairs) {
            const std::size_t count = std::min(pairs - done, CoderState::kChunkPairs);
            std::copy_n(pcm.begin() + 2 * done, 2 * count, state_.signal.begin() + kQmfHistory);
            for (std::size_t pair = 0; pair < count; ++pair) out[done + pair] = EncodePair(pair);
            state_.KeepHistoryAfter(count);
        }
        return static_cast<int>(pairs);
    }

    bool accepts(std::size_t samples) const override { return samples % 2 == 0; }
    void reset() override { state_ = {}; }

private:
    std::uint8_t EncodePair(std::size_t pair) {
        const int low = state_.Filter(pair, kQmfLowPass) >> 14;
        const int high = state_.Filter(pair, kQmfHighPass) >> 14;
        const int lowCode = QuantiseLow(Saturate(low - state_.low.predictor.Estimate()), state_.low.scale);
        const int highCode = QuantiseHigh(Saturate(high - state_.high.predictor.Estimate()), state_.high.scale);
        state_.Adapt(lowCode, highCode);
        return static_cast<std::uint8_t>(highCode << 6 | lowCode);
    }

    CoderState state_;
};

class G722Decoder final : public AudioDecoder {
public:
    DecodeResult decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) override {
        if (payload.size() * 2 > out.size()) return {kCodecRefused};
        for (std::size_t done = 0; done < payload.size(); done += CoderState::kChunkPairs) {
            const std::size_t count = std::min(payload.size() - done, CoderState::kChunkPairs);
            for (std::size_t pair = 0; pair < count; ++pair) DecodeBands(payload[done + pair], pair);
            for (std::size_t pair = 0; pair < count; ++pair) {
                out[2 * (done + pair)] = Saturate(state_.Filter(pair, kQmfFirstSample) >> 11);
                out[2 * (done + pair) + 1] = Saturate(state_.Filter(pair, kQmfSecondSample) >> 11);
            }
            state_.KeepHistoryAfter(count);
        }
        return {static_cast<int>(payload.size() * 2), payload.size()};
    }

    void reset() override { state_ = {}; }

private:
    void DecodeBands(std::uint8_t octet, std::size_t pair) {
        const int lowCode = octet & 0x3F;
        const int highCode = octet >> 6;
        const int low = state_.low.Reconstruct(kLowOutput6[lowCode]);
        const int high = state_.high.Reconstruct(kHighOutput[highCode]);
        state_.Adapt(lowCode, highCode);
        state_.signal[kQmfHistory + 2 * pair] = static_cast<std::int16_t>(low + high);
        state_.signal[kQmfHistory + 2 * pair + 1] = static_cast<std::int16_t>(low - high);
    }

    CoderState state_;
};

}  // namespace

std::unique_ptr<AudioEncoder> ivpcodecs_g722_enc_create() {
    return std::make_unique<G722Encoder>();
}

std::unique_ptr<AudioDecoder> ivpcodecs_g722_dec_create() {
    return std::make_unique<G722Decoder>();
}
