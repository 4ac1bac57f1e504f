#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>

#include "ivp/media_frame.h"
#include "media/audio_path.h"
#include "media/filters/gain.h"
#include "media/media_sink.h"
#include "media/recovery/redundancy_generator.h"
#include "media/transmit/energy_window.h"
#include "media/transmit/packetizer.h"
#include "media/transmit/voice_gate.h"

/// The sending half of a media processor: captured blocks in, media frames out to the sink.
///
/// `Process` runs on the capture thread, everything else on any. They share one mutex, under which the others only
/// exchange values: what they build, destroy or log, they do outside it.
class TransmitPath final : MediaPacketizer::Output {
public:
    explicit TransmitPath(const ivpmedia_gain_plugin_struct& gain) : gain_{gain} {}

    void SetSink(MediaSink* sink);
    /// The sink's answer; 0 without one.
    int AskSink(int (MediaSink::*question)() const) const;

    void SetTransmission(const TransmissionConfig& config);
    /// Nothing unconfigures the direction.
    void SetPath(const std::optional<ap_path_>& path);
    void SetGenerator(std::unique_ptr<RedundancyGenerator> generator);
    void SetNoiseFilter(std::unique_ptr<NoiseFilter> filter);
    /// Returns whether the settings change anything.
    bool RequestSilenceSettings(const SilenceConfig& config);
    std::optional<ivpcodecs_dsphelper_config_> EnableDspHelper(std::uint32_t stream);
    void SetPaused(bool paused) { paused_ = paused; }

    /// See `ivpmedia_process_outgoing_audiodata`.
    int Process(FramePtr block);

    std::uint64_t PacketsSent(bool reset) { return reset ? packetsSent_.exchange(0) : packetsSent_.load(); }
    void WriteState(std::ostream& out) const;

private:
    int ProcessRawFrame(FramePtr frame);
    void OnBlockSizeChanged(std::size_t blockSamples);
    void Send(FramePtr frame, MediaHeader header);

    bool SuppressUnit(const AudioEncoder& encoder) override;
    void OnSkipped(std::size_t samples) override;
    void OnPayload(FramePtr frame) override;

    const ivpmedia_gain_plugin_struct& gain_;
    std::atomic<bool> paused_ = false;
    std::atomic<std::uint64_t> packetsSent_ = 0;

    mutable std::mutex mutex_;
    MediaSink* sink_ = nullptr;
    bool configured_ = false;
    TransmissionConfig transmission_;
    std::optional<ap_path_> path_;
    std::unique_ptr<MediaPacketizer> packetizer_;  ///< Null when the path's audio cannot be coded.
    std::unique_ptr<NoiseFilter> noiseFilter_;
    std::unique_ptr<RedundancyGenerator> generator_;
    VoiceGate gate_;
    EnergyWindow energies_;

    std::size_t frameSamples_ = 0;
    std::size_t blockSamples_ = 0;
    std::size_t skippedSamples_ = 0;  ///< Unsent audio that the frame counter does not show yet.
    std::uint64_t frameCounter_ = 0;  ///< Counts frame durations, so that a receiver sees how long a silence was.
    std::uint64_t sequence_ = 0;      ///< Counts frames.
};
