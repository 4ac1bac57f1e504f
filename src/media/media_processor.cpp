#include "media/media_processor.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "foundation/clock.h"
#include "foundation/log.h"
#include "media/filters/gain.h"
#include "media/receive/receive_path.h"
#include "media/transmit/transmit_path.h"

struct direct_ap_ {
    ivpmedia_gain_plugin_struct gain;
    std::mutex gainMutex;  ///< Between setters; the audio threads read the factors without it.
    TransmitPath transmit{gain};
    ReceivePath receive{gain};
    std::atomic<std::uint32_t> localUserId = 0;
    std::atomic<SteadyClock::time_point> statisticsStart = SteadyClock::now();
};

namespace {

bool ConfigurePath(direct_ap_& ap, MediaDirection direction, const AudioPathConfig& config, std::uint32_t divisor) {
    const auto path = ap_path_::Create(config, divisor);
    if (direction == MediaDirection::Incoming) {
        ap.receive.SetPath(path);
    } else {
        ap.transmit.SetPath(path);
    }
    return path.has_value();
}

void SetGain(direct_ap_& ap, GainInfo& info, std::atomic<int> GainInfo::*part, int dB, const char* name) {
    const std::lock_guard lock{ap.gainMutex};
    info.*part = dB;
    ivpmedia_gain_set_gain_info(info);
    FC_LOG(8, "Collections",
           name << "() - configured gain=" << info.gainDb << " offset=" << info.offsetDb << " TOT:" << info.TotalDb());
}

void RemoveVolume(direct_ap_& ap, std::uint32_t userId, std::uint64_t conferenceId) {
    if (const auto resulting = ap.receive.Tracks().RemoveVolume(userId, conferenceId)) {
        FC_LOG(
            4, "Collections",
            "ivpmedia_remove_conf_volumel uid=" << userId << " cf=" << conferenceId << " resvol=" << resulting->volume);
    }
}

}  // namespace

MediaProcessorPtr ivpmedia_direct_ap_create(bool p2p) {
    FC_LOG(4, "Collections", "ivpmedia_direct_ap_create() THREAD SAFE read/write for RX audio data TPX48:" << p2p);
    MediaProcessorPtr ap{new direct_ap_};
    ap->receive.SetPeerToPeer(p2p);
    return ap;
}

void ivpmedia_direct_ap_destroy(direct_ap_* ap) {
    delete ap;
}

// ---- Set-up ----

void ivpmedia_set_processor(direct_ap_& ap, MediaSink* sink) {
    ap.transmit.SetSink(sink);
}

int ivpmedia_get_processor_type(const direct_ap_& ap) {
    return ap.transmit.AskSink(&MediaSink::ProcessorType);
}

int ivpmedia_get_processor_frameTime(const direct_ap_& ap) {
    return ap.transmit.AskSink(&MediaSink::FrameTime);
}

void ivpmedia_config_transmission(direct_ap_& ap, const TransmissionConfig& config) {
    ap.localUserId = config.userId;
    ap.receive.SetPeerToPeer(config.force_p2p_audio);
    ap.transmit.SetTransmission(config);
    FC_LOG(4, "Collections", "ivpmedia_config_transmission force_p2p_audio=" << config.force_p2p_audio);
    FC_LOG(4, "Collections",
           "direct_ap, ivpmedia_config_transmission() setPacketEnergyAlwaysNonZero="
               << config.setPacketEnergyAlwaysNonZero);
    FC_LOG(4, "Collections",
           "direct_ap, ivpmedia_config_transmission() u_id=" << config.userId << " nq=" << +config.networkQuality
                                                             << " u_type=" << +config.userType);
}

bool ivpmedia_config_audio_processing(direct_ap_& ap, MediaDirection direction, const AudioPathConfig& config) {
    return ConfigurePath(ap, direction, config, 1);
}

bool ivpmedia_config_audio_processing_without_codec(direct_ap_& ap, MediaDirection direction,
                                                    std::chrono::milliseconds frameDuration, std::uint32_t rate,
                                                    std::uint32_t divisor, const JitterConfig& jitter, bool rawFrames) {
    const AudioPathConfig config{.frameDuration = frameDuration,
                                 .internalRate = rate,
                                 .externalRate = rate,
                                 .jitter = jitter,
                                 .rawFrames = rawFrames};
    return ConfigurePath(ap, direction, config, divisor);
}

int ivpmedia_config_recovery(direct_ap_& ap, unsigned nRedLayers, unsigned nRcvrRange) {
    ivpmedia_disable_recovery(ap);
    auto generator = ivpmedia_rcvr_redundancy_generator_create(nRedLayers);
    if (!generator) return -1;
    auto recovery = ivpmedia_rcvr_recovery_processor_create(nRcvrRange);
    if (!recovery) return -2;
    ap.transmit.SetGenerator(std::move(generator));
    ap.receive.SetRecovery(std::move(recovery));
    FC_LOG(8, "Collections",
           "ivpmedia_config_recovery() - configured nRedLayers=" << nRedLayers << ", nRcvrRange=" << nRcvrRange);
    return 0;
}

void ivpmedia_disable_recovery(direct_ap_& ap) {
    ap.transmit.SetGenerator(nullptr);
    ap.receive.SetRecovery(nullptr);
}

void ivpmedia_config_silence_suppression(direct_ap_& ap, const SilenceConfig& config) {
    const bool changed = ap.transmit.RequestSilenceSettings(config);
    FC_LOG(2, "Collections", "ivpmedia_config_silence_suppression() config_changed=" << changed << " " << config);
}

void ivpmedia_config_dsp_filtering(direct_ap_& ap, const NoiseFilterConfig& config) {
    if (!config.denoise && !config.vad && !config.agc) return;
    if (config.frameDuration > kMaxFrameDuration) return;
    auto filter = ivpmedia_dsp_filter_create(config.frameDuration, config.rate, config.denoise, config.vad, config.agc);
    const bool made = filter != nullptr;
    const char* const outcome = made ? "dsp filter created" : "dsp filter creation FAILED, the previous one stays";
    if (made) ap.transmit.SetNoiseFilter(std::move(filter));
    FC_LOG(made ? 16 : 2, "Collections",
           "ivpmedia_config_nf() " << outcome << ", frame_duration=" << config.frameDuration.count()
                                   << ", samp_rate=" << config.rate << ", denoise=" << config.denoise
                                   << ", vad=" << config.vad << ", agc=" << config.agc);
}

std::optional<ivpcodecs_dsphelper_config_> ivpmedia_enable_dsphelper(direct_ap_& ap, MediaDirection direction,
                                                                     std::uint32_t stream) {
    const bool incoming = direction == MediaDirection::Incoming;
    FC_LOG(8, "Collections", "ap: ivpmedia_enable_dsphelper on stream " << stream << " (incoming: " << incoming << ")");
    return incoming ? ap.receive.EnableDspHelper(stream) : ap.transmit.EnableDspHelper(stream);
}

// ---- The three flows ----

int ivpmedia_process_outgoing_audiodata(direct_ap_& ap, FramePtr block) {
    return ap.transmit.Process(std::move(block));
}

void ivpmedia_incoming_audio_frame(direct_ap_& ap, FramePtr frame) {
    ap.receive.Receive(std::move(frame));
}

int ivpmedia_read_mixed_audio_data(direct_ap_& ap, std::span<std::int16_t> out) {
    return ap.receive.Read(out);
}

int ivpmedia_read_mixed_audio_data_no_copy(direct_ap_& ap, FramePtr& block, std::size_t wantedBytes) {
    return ap.receive.ReadNoCopy(block, wantedBytes);
}

// ---- Controls ----

void ivpmedia_pause_incoming_audio_processing(direct_ap_& ap) {
    ap.receive.SetPaused(true);
}

void ivpmedia_resume_incoming_audio_processing(direct_ap_& ap) {
    ap.receive.SetPaused(false);
}

void ivpmedia_pause_outgoing_audio_processing(direct_ap_& ap) {
    ap.transmit.SetPaused(true);
}

void ivpmedia_resume_outgoing_audio_processing(direct_ap_& ap) {
    ap.transmit.SetPaused(false);
}

void ivpmedia_set_input_gain(direct_ap_& ap, int dB) {
    SetGain(ap, ap.gain.input, &GainInfo::gainDb, dB, "ivpmedia_set_input_gain");
}

void ivpmedia_set_input_gain_offset(direct_ap_& ap, int dB) {
    SetGain(ap, ap.gain.input, &GainInfo::offsetDb, dB, "ivpmedia_set_input_offset_gain");
}

void ivpmedia_set_output_gain(direct_ap_& ap, int dB) {
    SetGain(ap, ap.gain.output, &GainInfo::gainDb, dB, "ivpmedia_set_output_gain");
}

void ivpmedia_set_output_gain_offset(direct_ap_& ap, int dB) {
    SetGain(ap, ap.gain.output, &GainInfo::offsetDb, dB, "ivpmedia_set_output_offset_gain");
}

std::int16_t ivpmedia_get_input_gain(const direct_ap_& ap) {
    return static_cast<std::int16_t>(ap.gain.input.gainDb);
}

std::int16_t ivpmedia_get_input_gain_offset(const direct_ap_& ap) {
    return static_cast<std::int16_t>(ap.gain.input.offsetDb);
}

std::int16_t ivpmedia_get_output_gain(const direct_ap_& ap) {
    return static_cast<std::int16_t>(ap.gain.output.gainDb);
}

std::int16_t ivpmedia_get_output_gain_offset(const direct_ap_& ap) {
    return static_cast<std::int16_t>(ap.gain.output.offsetDb);
}

void ivpmedia_set_volume_level(direct_ap_& ap, std::uint32_t userId, std::uint64_t conferenceId, std::uint32_t volume,
                               int priority) {
    priority = std::max(priority, 0);
    const std::uint32_t scaled = volume * 3 / (static_cast<std::uint32_t>(priority) + 3);
    FC_LOG(4, "Collections",
           "ivpmedia_set_volume_level with u:" << userId << " cf:" << conferenceId << " sv:" << scaled
                                               << " wv:" << volume << " p:" << priority);
    const UserVolume resulting =
        ap.receive.Tracks().SetVolume(userId, conferenceId, {static_cast<std::uint16_t>(scaled), priority});
    FC_LOG(4, "Collections",
           "ivpmedia_set_volume_level uid=" << userId << " cf=" << conferenceId << " resvol=" << resulting.volume
                                            << " respri=" << resulting.priority);
}

void ivpmedia_remove_user_conf_volume(direct_ap_& ap, std::uint32_t userId, std::uint64_t conferenceId) {
    if (userId == ap.localUserId) {
        for (const auto other : ap.receive.Tracks().UsersWithVolume()) {
            if (other != userId) RemoveVolume(ap, other, conferenceId);
        }
    }
    RemoveVolume(ap, userId, conferenceId);
}

std::optional<UserVolume> ivpmedia_get_volume_and_priority(const direct_ap_& ap, std::uint32_t userId) {
    return ap.receive.Tracks().Volume(userId);
}

std::uint16_t ivpmedia_get_conf_audio_level(const direct_ap_& ap, std::uint32_t conferenceId) {
    return ap.receive.Tracks().ConferenceLevel(conferenceId);
}

// ---- Diagnostics ----

void ivpmedia_retrieve_statistics(direct_ap_& ap, statistics_& statistics, bool reset) {
    const auto now = SteadyClock::now();
    const auto start = reset ? ap.statisticsStart.exchange(now) : ap.statisticsStart.load();
    const auto interval = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
    statistics = {.statsTimeIntervalInMs = static_cast<std::uint64_t>(interval.count()),
                  .packetsOutgoing = ap.transmit.PacketsSent(reset),
                  .inactiveCount = statistics.inactiveCount};
    ap.receive.AddStatistics(statistics, reset);
}

std::ostream& ivpmedia_write_audio_state(const direct_ap_& ap, std::ostream& out) {
    ap.transmit.WriteState(out);
    ap.receive.WriteState(out);
    return out;
}
