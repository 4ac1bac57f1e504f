/*
 * Settings wait in `Request` until `ApplyRequest` builds a detector for them. After that, silence
 * is judged from block energy in `JudgeBlock`, or in codec mode from the encoder in `JudgeUnit`.
 * Both report through `Notify`, which passes on only changes between talk and silence.
 */
#include "media/transmit/voice_gate.h"

#include <ostream>

#include "foundation/log.h"

using Mode = ivpmedia_silence_suppress_mode_;

bool VoiceGate::Request(const SilenceConfig& config) {
    requested_ = config;
    const bool numbersMatter = config.mode == Mode::Energy || config.detect;
    // The comparison is with the applied settings, so asking for those again cancels a pending
    // change. Thresholds and times count only if energy mode or detection would use them.
    changed_ = numbersMatter ? config != applied_ : config.mode != applied_.mode || config.detect != applied_.detect;
    return changed_;
}

void VoiceGate::ApplyRequest(std::uint64_t blocks, std::chrono::milliseconds period) {
    changed_ = false;
    applied_ = requested_;
    detector_.reset();
    if (applied_.mode == Mode::Energy || (applied_.detect && applied_.mode != Mode::Codec)) {
        const auto inBlocks = [&](std::chrono::milliseconds time) {
            // Multiplies before dividing, and rounds down: 500 ms at 960 blocks in 9600 ms is 50
            // blocks. `period` must not be 0.
            return static_cast<std::uint32_t>(time * blocks / period);
        };
        const auto talkHang = inBlocks(applied_.signalDeadband);
        const auto silenceHang = inBlocks(applied_.silenceDeadband);
        // A threshold of 0 selects the adaptive detector.
        detector_ =
            applied_.threshold == 0
                ? ivpmedia_adaptive_silence_dect_create(inBlocks(applied_.adaptivePeriod), talkHang, silenceHang)
                : ivpmedia_fixed_silence_dect_create(static_cast<int>(applied_.threshold), talkHang, silenceHang);
    }
    FC_LOG(4, "Collections",
           "ivpmedia_process_outgoing_audiodata_blockwise() silence detect changes TOOK EFFECT " << applied_);
}

VoiceGate::Verdict VoiceGate::JudgeBlock(std::span<const std::int16_t> samples, MediaSink* sink) {
    Verdict verdict;
    // Runs without a detector too, because the caller needs the energy in every mode.
    const bool voice =
        ivpmedia_process_audio_data(detector_ ? &*detector_ : nullptr, samples, verdict.energy, dcState_) > 0;
    if (applied_.mode != Mode::Codec) Notify(voice, sink);
    // In other modes, detection may report silence, but the block is still sent.
    verdict.suppress = !voice && applied_.mode == Mode::Energy;
    return verdict;
}

bool VoiceGate::JudgeUnit(const AudioEncoder& encoder, MediaSink* sink) {
    if (applied_.mode != Mode::Codec || !encoder.has_silence_test()) return false;
    const bool silent = encoder.is_silent();
    Notify(!silent, sink);
    return silent;
}

void VoiceGate::Notify(bool voice, MediaSink* sink) {
    // Leaves the flag alone, so a sink set later still hears of a silence.
    if (!sink) return;
    // A silence once reported is ended even if detection has been switched off since.
    if (voice && silenceNotified_) {
        silenceNotified_ = false;
        sink->OnVoiceDetected();
    } else if (!voice && !silenceNotified_ && applied_.detect) {
        silenceNotified_ = true;
        sink->OnSilenceDetected();
    }
}

std::ostream& operator<<(std::ostream& out, const SilenceConfig& config) {
    return out << "supp=" << static_cast<int>(config.mode) << " dect=" << config.detect
               << " threshold=" << config.threshold << " adapt=" << config.adaptivePeriod.count()
               << " signal_db=" << config.signalDeadband.count() << " silence_db=" << config.silenceDeadband.count();
}
