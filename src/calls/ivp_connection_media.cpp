// The media side of a connection: setting it up, and the controls that reach it afterwards.
#include "calls/audio_processor_action.h"
#include "calls/ivp_connection.h"
#include "calls/ivp_manager.h"
#include "foundation/log.h"
#include "media/driver/audio_driver.h"
#include "media/media_processor.h"
#include "presence/types/enums.h"

namespace {

using std::chrono::milliseconds;

constexpr char kModule[] = "General";
// The rate on the device side of both audio paths. The rate on the network side comes from the
// call.
constexpr std::uint32_t kDeviceRate = 48000;
/// Lost frames are rebuilt among this many for each layer of redundancy, and as many again.
constexpr unsigned kRecoveryFramesPerLayer = 6;

const char* OnOff(bool flag) {
    return flag ? "ON" : "OFF";
}

}  // namespace

// The settings are reset first, so an override can call this and then change them before
// `ConfigureMediaProcessing` reads them. `audio_` is stored only after `Init`, as other threads
// take a non-null value to mean that the media processor is there. It owns nothing: `audioAction_`
// keeps the object alive and is not replaced while the call lasts. Without a driver manager, the
// call is given a driver of its own.
bool IVPConnection::Initialize() {
    mediaSettings = {};
    audioAction_ = CreateAudioProcessorAction(GetAudioDriverManager() == nullptr);
    audioAction_->Init();
    audio_ = audioAction_.get();
    return true;
}

// Needs the connection to be owned by a shared pointer already, or `shared_from_this` throws. A
// derived class may return its own kind of action, which `Initialize` then initialises and
// publishes in the same way.
std::shared_ptr<IVPAudioProcessorAction> IVPConnection::CreateAudioProcessorAction(bool ownDriver) {
    return std::make_shared<IVPAudioProcessorAction>(shared_from_this(), ownDriver, "IVPConnection");
}

// Runs on the IVP thread right after `Initialize`, when the call's details can be read from the
// processor. It sets transmission and loss recovery first, then both audio paths, then silence
// detection and filtering. A step that fails is logged and the rest still run, so the call comes
// up with whatever could be set.
void IVPConnection::ConfigureMediaProcessing() {
    auto* media = GetMediaProcessor();
    if (!media) return;
    const auto& settings = mediaSettings;
    const auto userType = static_cast<std::uint8_t>(Presence::RetrieveTypeFromName(GetUsername()));
    ivpmedia_config_transmission(*media, {.localCallNumber = GetLocalCallNumber(),
                                          .userId = GetUserId(),
                                          .networkQuality = GetNetworkQuality(),
                                          .userType = userType,
                                          .force_p2p_audio = forceP2PAudio_,
                                          .setPacketEnergyAlwaysNonZero = settings.packetEnergyAlwaysNonZero});

    // Protection level 2 gives (2 + 1) * 6 = 18 frames and level 0 gives 6. A negative result is
    // reported only when redundancy was asked for; at level 0 it is ignored.
    const unsigned layers = GetProtectionLevel();
    const int recovery = ivpmedia_config_recovery(*media, layers, (layers + 1) * kRecoveryFramesPerLayer);
    if (layers != 0 && recovery < 0) {
        FC_LOG(2, kModule, "IVPConnection::ConfigureMediaProcessing() recovery set up FAILED !! result=" << recovery);
    }
    // This only writes a log entry. The device rate passed on below is 48 kHz with or without a
    // driver.
    if (!OwnDriver() && !GetAudioDriverManager()) {
        FC_LOG(8, kModule, "IVPConnection::ConfigureMediaProcessing() no default in driver, setting to 48kHz");
    }

    const auto known = PacketDuration(GetCodecFamily(), GetFramesPerPacket(), GetFrameTime(), connectionType_);
    if (!known) {
        FC_LOG(2, kModule,
               "IVPConnection::ConfigureMediaProcessing() Codec Family Not Supported: " << GetCodecFamily());
    }
    // For an unknown packet format the setup goes on with 0 ms, and that value reaches both audio
    // paths, the filter setup and the log.
    const auto frameDuration = known.value_or(milliseconds{0});
    CreateConfigAudioProcessing(frameDuration, kDeviceRate, kDeviceRate, GetSamplingRate());

    // With all three switches off, the audio action is not called and keeps what it had. One
    // switch is enough to pass on the whole set: suppression without detection arrives as `detect`
    // false together with a suppressing mode.
    if (settings.silenceSuppression || settings.codecSilenceSuppression || settings.silenceDetection) {
        SetSilenceDetectParameters(settings.silenceDetectionThreshold, settings.adaptivePeriod, settings.signalDeadband,
                                   settings.silenceDeadband, settings.silenceDetection, settings.silenceSuppression,
                                   settings.codecSilenceSuppression);
    }
    // The filters are given the network rate of the call, not the 48 kHz of the device side.
    ivpmedia_config_dsp_filtering(*media, {.frameDuration = frameDuration,
                                           .rate = GetSamplingRate(),
                                           .denoise = settings.noiseFilter,
                                           .vad = settings.voiceActivityDetection,
                                           .agc = settings.automaticGainControl});
    LogMediaConfiguration(frameDuration);
}

// In both configurations "internal" is the device side and "external" the network side. A call at
// 16000 Hz thus gets 48000 inside and 16000 outside, in each direction. The codec configuration
// may be empty, as on an incoming call for which the manager chose none.
void IVPConnection::CreateConfigAudioProcessing(milliseconds frameDuration, std::uint32_t captureRate,
                                                std::uint32_t playbackRate, std::uint32_t networkRate) {
    auto* media = GetMediaProcessor();
    if (!media) return;
    const AudioPathConfig outgoing{.frameDuration = frameDuration,
                                   .internalRate = captureRate,
                                   .externalRate = networkRate,
                                   .codecFamily = GetCodecFamily(),
                                   .codecConfig = GetCodecConfig()};
    // The copy is taken before the jitter values are filled in, so only the receiving path gets
    // them and the sending path keeps the defaults. Fields that both directions share must be set
    // above this line.
    auto incoming = outgoing;
    incoming.internalRate = playbackRate;
    incoming.jitter = {.minimum = milliseconds{mediaSettings.jitterBufferMinimum},
                       .expected = milliseconds{mediaSettings.jitterBufferExpected},
                       .maximum = milliseconds{mediaSettings.jitterBufferMaximum},
                       .reduceWaitingPeriod = mediaSettings.jitterBufferReduceWaitingPeriod,
                       .reduceByAutoDelete = mediaSettings.jitterBufferReduceByAutoDelete};
    ivpmedia_config_audio_processing(*media, MediaDirection::Incoming, incoming);
    ivpmedia_config_audio_processing(*media, MediaDirection::Outgoing, outgoing);
}

// The protection level is a `std::uint8_t`, which a stream would print as a character; `int{...}`
// makes level 2 appear as the digit 2.
void IVPConnection::LogMediaConfiguration(milliseconds frameDuration) const {
    const auto& settings = mediaSettings;
    // clang-format off
    FC_LOG(8, kModule, "IVPConnection::ConfigureMediaProcessing() " << *this
           << ", displayname: " << GetDisplayname()
           << ", audioCaptureSamplingRate: " << kDeviceRate
           << ", audioPlaybackSamplingRate: " << kDeviceRate
           << ", codecFamily: " << GetCodecFamily()
           << ", networkSamplingRate: " << GetSamplingRate()
           << ", frameDuration: " << frameDuration.count()
           << ", silenceDetect: " << OnOff(settings.silenceDetection)
           << ", silenceSuppress: " << OnOff(settings.silenceSuppression)
           << ", codecSilenceSuppress: " << OnOff(settings.codecSilenceSuppression)
           << ", signalDeadBand: " << settings.signalDeadband << " ms"
           << ", silenceDeadBand: " << settings.silenceDeadband << " ms"
           << ", noiseFilter: " << OnOff(settings.noiseFilter)
           << ", voiceActivityDetect: " << OnOff(settings.voiceActivityDetection)
           << ", autoGainControl: " << OnOff(settings.automaticGainControl)
           << ", protectionLevel: " << int{GetProtectionLevel()}
           << ", jitterBuffer min-exp-max: " << settings.jitterBufferMinimum << '-' << settings.jitterBufferExpected
           << '-' << settings.jitterBufferMaximum
           << ", jitterBufferReduceWaitingPeriod: " << settings.jitterBufferReduceWaitingPeriod
           << ", isJitterBufferReduceByAutoDelete: " << settings.jitterBufferReduceByAutoDelete);
    // clang-format on
}

// The state is tested as well as the pointer, because `audio_` stays set after a disconnect. Audio
// that arrives before the call is up or after it has ended is dropped.
void IVPConnection::OnReceivedAudio(FramePtr frame) {
    auto* media = GetMediaProcessor();
    if (media && state_ == State::Connected) ivpmedia_incoming_audio_frame(*media, std::move(frame));
}

// Reading goes through the audio action, whereas `WriteMedia` hands its frame straight to the
// media processor. Each loads `audio_` once, so an audio thread may start before the call is
// connected and just gets the error code until then.
int IVPConnection::ReadMedia(ivp_frame_& frame, std::size_t bytes) {
    auto* audio = audio_.load();
    return audio ? audio->ReadMix(frame, bytes) : kMediaNotConfigured;
}

int IVPConnection::WriteMedia(FramePtr frame) {
    auto* media = GetMediaProcessor();
    return media ? ivpmedia_process_outgoing_audiodata(*media, std::move(frame)) : kMediaNotConfigured;
}

// False can mean that the call is not connected yet or that the audio action refused; the caller
// cannot tell which.
bool IVPConnection::PauseMedia(Direction direction) {
    auto* audio = audio_.load();
    return audio && audio->PauseAudioProcessor(direction);
}

bool IVPConnection::ResumeMedia(Direction direction) {
    auto* audio = audio_.load();
    return audio && audio->ResumeAudioProcessor(direction);
}

// The value is not stored here. A gain set before the call is connected is logged and then lost,
// so it has to be set again afterwards; the three setters below work the same way.
void IVPConnection::SetInputGain(std::int16_t gain) {
    FC_LOG(8, kModule, "IVPConnection::SetInputGain: gain=" << gain);
    if (auto* audio = audio_.load()) audio->SetInputGain(gain);
}

void IVPConnection::SetInputGainOffset(std::int16_t gainOffset) {
    FC_LOG(8, kModule, "IVPConnection::SetInputGainOffset: gainOffset=" << gainOffset);
    if (auto* audio = audio_.load()) audio->SetInputGainOffset(gainOffset);
}

void IVPConnection::SetOutputGain(std::int16_t gain) {
    FC_LOG(8, kModule, "IVPConnection::SetOutputGain: gain=" << gain);
    if (auto* audio = audio_.load()) audio->SetOutputGain(gain);
}

void IVPConnection::SetOutputGainOffset(std::int16_t gainOffset) {
    FC_LOG(8, kModule, "IVPConnection::SetOutputGainOffset: gainOffset=" << gainOffset);
    if (auto* audio = audio_.load()) audio->SetOutputGainOffset(gainOffset);
}

void IVPConnection::SetVolumeForIncomingUser(const Presence::ParticipantKey& user,
                                             const Presence::ConferenceKey& conference, std::int16_t volume) {
    FC_LOG(
        32, kModule,
        "IVPConnection::SetVolumeForIncomingUser:" << user.hex() << ", " << conference.hex() << ", volume=" << volume);
    ApplyVolume(user, conference, volume, 0);
}

// Zero is a volume like any other and is stored; only a negative one removes the entry. The sign
// is tested before the cast, since -1 would otherwise become 4294967295. The priority plays no
// part in a removal.
void IVPConnection::ApplyVolume(const Presence::ParticipantKey& user, const Presence::ConferenceKey& conference,
                                std::int16_t volume, int priority) {
    auto* media = GetMediaProcessor();
    if (!media) return;
    if (volume >= 0) {
        ivpmedia_set_volume_level(*media, user.id, conference.id, static_cast<std::uint32_t>(volume), priority);
    } else {
        ivpmedia_remove_user_conf_volume(*media, user.id, conference.id);
    }
}

void IVPConnection::SetSilenceDetectParameters(unsigned threshold, unsigned adaptivePeriod, unsigned signalDeadband,
                                               unsigned silenceDeadband, bool enable, bool suppress,
                                               bool codecSuppress) {
    auto* audio = audio_.load();
    if (!audio) return;
    // The later test wins: with both `suppress` and `codecSuppress` set, the mode is `Codec`. With
    // neither it stays `DetectOnly`, and `enable` alone then says whether detection runs.
    auto mode = ivpmedia_silence_suppress_mode_::DetectOnly;
    if (suppress) mode = ivpmedia_silence_suppress_mode_::Energy;
    if (codecSuppress) mode = ivpmedia_silence_suppress_mode_::Codec;
    audio->SetSilenceDetectParameters({.threshold = threshold,
                                       .adaptivePeriod = milliseconds{adaptivePeriod},
                                       .signalDeadband = milliseconds{signalDeadband},
                                       .silenceDeadband = milliseconds{silenceDeadband},
                                       .detect = enable,
                                       .mode = mode});
}

// `OwnDriver` gives null both before the call is connected and when the audio action has no
// driver, and the request is then dropped without a log entry.
void IVPConnection::ResetEchoCancel(int mode) {
    if (auto* driver = OwnDriver()) driver->ResetEchoCancel(mode);
}

// The values are passed through unchanged, by position, so their order must match that of the
// driver's method.
void IVPConnection::UpdateEchoCancel(bool flag1, bool flag2, int value1, int value2, int value3, int value4, int value5,
                                     int value6) {
    if (auto* driver = OwnDriver()) {
        driver->UpdateEchoCancel(flag1, flag2, value1, value2, value3, value4, value5, value6);
    }
}

void IVPConnection::SetFFTDetectionParameters(bool enable) {
    if (auto* driver = OwnDriver()) driver->SetFFTDetectionParameters(enable);
}

// The state is kept for `GetLoopbackState` to give back. It is accepted at any time, so unlike a
// gain it survives being set before the call is connected.
bool IVPConnection::SetLoopback(LoopbackState state) {
    loopback_ = state;
    return true;
}

// On false, `statistics` has not been touched, so the caller must not read it as fresh figures.
bool IVPConnection::RetrieveMediaStatistics(statistics_& statistics, bool reset) {
    auto* media = GetMediaProcessor();
    if (media) ivpmedia_retrieve_statistics(*media, statistics, reset);
    return media != nullptr;
}

// Goes by the atomic `audio_` and not by `audioAction_`, so any thread may ask while the IVP
// thread is still setting the call up.
direct_ap_* IVPConnection::GetMediaProcessor() const {
    const auto* audio = audio_.load();
    return audio ? &audio->MediaProcessor() : nullptr;
}

IVPMediaAudioDriverManager* IVPConnection::GetAudioDriverManager() const {
    return manager_.GetAudioDriverManager();
}

// Null has two causes: the audio side is not there yet, or it has no driver of its own.
IVPMediaAudioDriver* IVPConnection::OwnDriver() const {
    const auto* audio = audio_.load();
    return audio ? audio->Driver() : nullptr;
}
