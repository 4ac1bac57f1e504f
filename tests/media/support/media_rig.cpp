/*
 * Supplies the media tests with tones, hand-made frames and a media processor set up for both
 * directions. The rig's constructor links the sink and configures the paths; after that Capture
 * pushes blocks into the outgoing path, the sink keeps or forwards what is sent, and Play reads
 * the mixed incoming audio. Durations are turned into samples at the device's rate, 48 per
 * millisecond, whatever rate the path uses.
 */
#include "media/support/media_rig.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

std::size_t SamplesIn(std::chrono::milliseconds duration) {
    return static_cast<std::size_t>(duration.count()) * kDeviceSamplesPerMs;
}

}  // namespace

Pcm DeviceTone(std::chrono::milliseconds duration, double hertz, double amplitude) {
    Pcm pcm(SamplesIn(duration));
    const double step = 2 * std::numbers::pi * hertz / kDeviceRate;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(amplitude * std::cos(step * static_cast<double>(i)));
    }
    return pcm;
}

FramePtr PcmBlock(std::span<const std::int16_t> samples) {
    auto frame = new_ivp_frame();
    std::ranges::copy(samples, frame->SampleSpace().begin());
    frame->SetMediaSize(samples.size_bytes());
    return frame;
}

FramePtr ReceivedFrame(ByteSpan datagram) {
    auto frame = new_ivp_frame();
    std::ranges::copy(datagram, frame->data.begin());
    frame->header_length = kMediaHeaderSize;
    frame->length = frame->datagram_length = static_cast<std::uint32_t>(datagram.size());
    return frame;
}

FramePtr ReceivedFrame(MediaHeader header, ByteSpan payload) {
    auto frame = new_ivp_frame();
    std::ranges::copy(payload, frame->MediaSpace().begin());
    frame->SetMediaSize(payload.size());
    // The length is known once the payload's size is set, so the header is written last.
    header.frameLength = frame->length;
    header.Write(frame->data);
    return frame;
}

FramePtr ReceivedPcmFrame(const MediaHeader& header, std::span<const std::int16_t> samples) {
    return ReceivedFrame(header, {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size_bytes()});
}

void RecordingSink::TransmitMedia(FramePtr frame) {
    if (forward) {
        forward(std::move(frame));
    } else {
        datagrams.emplace_back(frame->Datagram().begin(), frame->Datagram().end());
    }
}

MediaHeader RecordingSink::Header(std::size_t index) const {
    return MediaHeader::Read(datagrams.at(index)).value_or(MediaHeader{});
}

// `ap` refers into `processor`, which the struct declares before it. `sink` is declared before
// both and so is destroyed last, after the processor that was given its address.
MediaRig::MediaRig(const MediaRigSettings& settings) : processor{ivpmedia_direct_ap_create(false)}, ap{*processor} {
    sink.frameTime = settings.frameTime;
    ivpmedia_set_processor(ap, &sink);
    ivpmedia_config_transmission(ap, {.localCallNumber = 7, .userId = kUserId, .force_p2p_audio = settings.p2p});
    const AudioPathConfig path{.frameDuration = settings.frameDuration,
                               .internalRate = kDeviceRate,
                               .externalRate = settings.rate,
                               .codecFamily = settings.family,
                               .codecConfig = ivpcodecs_codec_config_{settings.opus},
                               .jitter = settings.jitter,
                               .rawFrames = settings.rawFrames};
    ivpmedia_config_audio_processing(ap, MediaDirection::Incoming, path);
    ivpmedia_config_audio_processing(ap, MediaDirection::Outgoing, path);
}

int MediaRig::Capture(std::span<const std::int16_t> pcm, std::chrono::milliseconds block) {
    int result = 0;
    // A remainder shorter than one block is not sent, and with no whole block the result is 0.
    // `block` must be longer than zero, or the loop would not advance.
    for (const std::size_t size = SamplesIn(block); pcm.size() >= size; pcm = pcm.subspan(size)) {
        result = ivpmedia_process_outgoing_audiodata(ap, PcmBlock(pcm.first(size)));
    }
    return result;
}

Pcm MediaRig::Play(std::chrono::milliseconds duration) {
    // Filled with -1, so that samples the mixer leaves unwritten cannot pass for silence.
    Pcm pcm(SamplesIn(duration), -1);
    ivpmedia_read_mixed_audio_data(ap, pcm);
    return pcm;
}

statistics_ MediaRig::Statistics(bool reset) {
    statistics_ statistics;
    ivpmedia_retrieve_statistics(ap, statistics, reset);
    return statistics;
}
