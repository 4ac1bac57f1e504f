#include "media/filters/line_echo/line_echo_canceller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "foundation/log.h"

namespace {

constexpr const char* kModule = "Collections";
constexpr int kSplitTooLong = -99;

// In the file each tap is a separator and a right-aligned number.
constexpr int kFieldWidth = 12;
constexpr std::size_t kTapsPerLine = 8;

std::string FormatTaps(std::span<const std::int16_t> taps) {
    std::ostringstream text;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        text << (i % kTapsPerLine == 0 ? '\n' : ' ') << std::setw(kFieldWidth - 1) << taps[i];
    }
    return text.str();
}

int Mode(const LineEchoParams& params) {
    return (params.nlpOn ? 0x2 : 0) | (params.filterOn ? 0x4 : 0);
}

std::ostream& operator<<(std::ostream& out, const NlpParams& nlp) {
    return out << " nlp_ratio=" << nlp.nlp_ratio << " nlp_att_ratio=" << nlp.nlp_att_ratio
               << " nlp_avg_weight=" << nlp.nlp_avg_weight << " nlp_noise_thr=" << nlp.nlp_noise_thr
               << " nlp_att=" << nlp.nlp_att << " nlp_fade_period=" << nlp.nlp_fade_period;
}

void ApplyPendingParams(ec_state& lec) {
    if (!lec.pending) return;
    lec.params = *lec.pending;
    lec.pending.reset();
    lec.nlp = NonLinearProcessor{lec.params.nlp};
    lec.filter.Reset();
    if (lec.params.filterOn) ivpmedia_line_echo_canceler_load_filter(lec);
    FC_LOG(16, kModule, "ec_do_set_params() done");
}

/// Returns the number of samples processed.
std::size_t ec_process_buffer(ec_state& lec, std::span<const std::int16_t> reference,
                              std::span<const std::int16_t> microphone, std::span<std::int16_t> output) {
    ApplyPendingParams(lec);
    if (Mode(lec.params) == 0) return 0;
    const bool nlpRuns = lec.params.nlpOn && !(lec.params.filterOn && lec.training);
    const std::size_t count = std::min({reference.size(), microphone.size(), output.size()});
    for (std::size_t i = 0; i < count; ++i) {
        std::int16_t sample = microphone[i];
        if (lec.params.filterOn) sample = lec.filter.Process(reference[i], sample, lec.training);
        output[i] = nlpRuns ? lec.nlp.Process(reference[i], sample) : sample;
    }
    return count;
}

}  // namespace

std::unique_ptr<ec_state> ivpmedia_line_echo_canceler_create(const LineEchoParams& params, std::size_t tail,
                                                             std::filesystem::path tapsFile) {
    if (Mode(params) == 0) return nullptr;
    auto lec = std::make_unique<ec_state>(
        ec_state{params, std::move(tapsFile), AdaptiveFilter{tail}, NonLinearProcessor{params.nlp}, false, {}});
    if (params.filterOn) ivpmedia_line_echo_canceler_load_filter(*lec);
    FC_LOG(8, kModule,
           "ivpmedia_line_echo_canceler_create() LEC instance CREATED successfully \nmode=" << Mode(params) << " tail="
                                                                                            << tail << params.nlp);
    return lec;
}

void ivpmedia_line_echo_canceler_reset(ec_state& lec) {
    lec.filter.Reset();
    lec.nlp.Reset();
}

void ivpmedia_line_echo_canceler_update(ec_state& lec, const LineEchoParams& params) {
    lec.pending = params;
    FC_LOG(8, kModule, "ec_set_params() params set, mode=" << Mode(params) << params.nlp);
    FC_LOG(8, kModule,
           "ivpmedia_line_echo_canceler_update() LEC instance updated \nmode=" << Mode(params) << params.nlp);
}

void ivpmedia_line_echo_canceler_save_filter(const ec_state& lec) {
    FC_LOG(16, kModule, "ec_save_filter() storing taps in file");
    std::ofstream file{lec.tapsFile, std::ios::binary};
    if (!(file << FormatTaps(lec.filter.Coefficients()) << std::flush)) {
        FC_LOG(2, kModule, "(!!) echo_c_save_filter() file open failed");
    }
}

void ivpmedia_line_echo_canceler_load_filter(ec_state& lec) {
    FC_LOG(16, kModule, "echo_c_load_filter() loading taps from file");
    std::ifstream file{lec.tapsFile, std::ios::binary};
    if (!file) {
        FC_LOG(2, kModule, "(!!) echo_c_load_filter() file open failed");
        return;
    }

    const auto coefficients = lec.filter.Coefficients();
    std::vector<std::int16_t> taps;
    std::string field(kFieldWidth, ' ');
    while (taps.size() <= coefficients.size() && file.read(field.data(), kFieldWidth)) {
        taps.push_back(static_cast<std::int16_t>(std::strtol(field.c_str() + 1, nullptr, 10)));
    }
    if (taps.size() > coefficients.size()) {
        FC_LOG(2, kModule, "(!!) echo_can_load_filter() tooo many taps in file");
    } else if (taps.size() < coefficients.size()) {
        FC_LOG(2, kModule,
               "echo_c_load_filter() number of taps in file does not match configuration! configured: "
                   << coefficients.size() << ", found: " << taps.size());
    } else {
        std::copy(taps.begin(), taps.end(), coefficients.begin());
    }
}

void ivpmedia_line_echo_canceler_adapt_start(ec_state& lec) {
    ivpmedia_line_echo_canceler_reset(lec);
    lec.training = true;
}

void ivpmedia_line_echo_canceler_adapt_stop(ec_state& lec) {
    lec.training = false;
    ivpmedia_line_echo_canceler_save_filter(lec);
}

int ivpmedia_line_echo_canceler_process(ec_state& lec, std::span<const std::int16_t> reference,
                                        std::span<const std::int16_t> microphone, std::span<std::int16_t> output) {
    if (ec_process_buffer(lec, reference, microphone, output) != microphone.size()) return -1;
    const auto used = reference.first(microphone.size());
    return std::any_of(used.begin(), used.end(), [](std::int16_t sample) { return sample != 0; }) ? 1 : 0;
}

int ivpmedia_line_echo_canceler_process_split(ec_state& lec, std::span<const std::int16_t> previousReference,
                                              std::span<const std::int16_t> currentReference,
                                              std::span<const std::int16_t> microphone, std::span<std::int16_t> output,
                                              std::size_t split) {
    if (split > std::min({previousReference.size(), microphone.size(), output.size()})) return kSplitTooLong;
    const int head =
        ivpmedia_line_echo_canceler_process(lec, previousReference.last(split), microphone.first(split), output);
    const int rest =
        ivpmedia_line_echo_canceler_process(lec, currentReference, microphone.subspan(split), output.subspan(split));
    return head < 0 || rest < 0 ? -1 : std::max(head, rest);
}

std::size_t ec_copy_coefficients(const ec_state& lec, std::span<std::int16_t> out) {
    const auto taps = lec.filter.Coefficients();
    if (taps.size() > out.size()) return 0;
    std::copy(taps.begin(), taps.end(), out.begin());
    return taps.size();
}

void ec_print_filter(const ec_state& lec) {
    std::printf("\nec_print_filter() taps: %s\n", FormatTaps(lec.filter.Coefficients()).c_str());
}
