/*
 * Checks the settings of one media direction and works out its PCM byte rate, frame size and codec
 * row, then makes the sample rate converter that the direction needs. Create comes first and gives
 * a path only when its checks pass; CreateResampler reads the rates kept in that path and leaves
 * the converter with the caller.
 */
#include "media/audio_path.h"

#include <ios>

#include "foundation/log.h"

std::optional<ap_path_> ap_path_::Create(const AudioPathConfig& config, std::uint32_t divisor) {
    const std::uint64_t undividedBytesPerMs = std::uint64_t{config.internalRate} * sizeof(std::int16_t) / 1000;
    const auto duration = config.frameDuration.count();
    // A zero divisor has to be caught before the division in the last test. That test demands one
    // whole sample per millisecond, so neither size below can be 0: 8000 Hz gives 16 bytes, and a
    // divisor of 9 leaves 1, which is refused.
    if (duration < 1 || config.frameDuration > kMaxFrameDuration || divisor == 0 || config.externalRate == 0 ||
        undividedBytesPerMs / divisor < sizeof(std::int16_t)) {
        FC_LOG(2, "Collections",
               "config_audio_processing() unusable settings, frmDuration="
                   << duration << " intSampRate=" << config.internalRate << " extSampRate=" << config.externalRate);
        return std::nullopt;
    }

    ap_path_ path{config};
    path.bytesPerMs = static_cast<std::uint32_t>(undividedBytesPerMs / divisor);
    // Multiplying first avoids losing a fraction in each millisecond: 20 ms at 24000 Hz with
    // divisor 5 gives 20 * 48 / 5 = 192 bytes, while 20 times bytesPerMs would give 180.
    path.intPcmFrameSize = static_cast<std::size_t>(duration) * undividedBytesPerMs / divisor;
    FC_LOG(16, "Collections",
           "config_audio_processing() frmDuration=" << duration << " intSampRate=" << config.internalRate
                                                    << " extSampRate=" << config.externalRate
                                                    << " intPcmFrameSize=" << path.intPcmFrameSize);
    if (config.codecFamily == 0) return path;

    const auto id = ivp_audio_codec_get_id(config.externalRate, config.codecFamily, config.codecParameter);
    FC_LOG(16, "Collections",
           "config_audio_processing() codec_id[4bt 4bt]= 0x" << std::hex << (id >> 32) << " 0x" << (id & 0xFFFFFFFF));
    path.codec = ivp_audio_codec_retrieve(id);
    if (!path.codec) {
        FC_LOG(8, "Collections", "config_audio_processing() NO codec found !!");
        return std::nullopt;
    }
    return path;
}

bool ap_path_::CreateResampler(MediaDirection direction, std::unique_ptr<Resampler>& resampler) const {
    const bool incoming = direction == MediaDirection::Incoming;
    const char* const prefix = incoming ? "ap: <incoming> " : "config_audio_processing() <outgoing> ";
    FC_LOG(16, "Collections",
           prefix << "about to create resampler, intRate=" << internalRate << " ext_rate=" << externalRate);
    if (internalRate == externalRate) {
        FC_LOG(16, "Collections", prefix << "no resampler needed");
        resampler.reset();
        return true;
    }
    // The codec side runs at the external rate. A failed creation leaves null in the caller's
    // pointer.
    resampler = incoming ? ivpcodecs_resampler_create(externalRate, internalRate)
                         : ivpcodecs_resampler_create(internalRate, externalRate);
    FC_LOG(16, "Collections",
           prefix << "created resampler, resamp_state_ptr=" << resampler.get() << (resampler ? "addr" : "(NULL)"));
    return resampler != nullptr;
}
