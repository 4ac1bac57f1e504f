// One iteration is 20 ms of a call with a 48 kHz device.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>

#include "ivp/frame_cipher.h"
#include "media/codecs/resampler.h"
#include "media/codecs/support/signals.h"
#include "media/support/media_rig.h"
#include "support/allocation_counter.h"
#include "support/stepped_time.h"

using namespace std::chrono_literals;

namespace {

constexpr int kTalkers = 6;
// At 48 samples a millisecond a packet is 960 samples and a block 240, so four blocks use up one
// packet.
constexpr std::size_t kPacketSamples = 20 * kDeviceSamplesPerMs;
constexpr std::size_t kBlockSamples = 5 * kDeviceSamplesPerMs;
// Two seconds of call at 20 ms a packet, run before anything is timed.
constexpr int kWarmUpPackets = 100;

const MediaRigSettings kG722{.family = kCodecFamilyG722, .rate = 16000};
const MediaRigSettings kOpus{.family = kCodecFamilyOpus, .rate = 48000, .frameTime = kPacketSamples};
const MediaRigSettings kSpeex{.family = kCodecFamilySpeex, .rate = 16000};

/// Speech, and the enciphered packets in which a talker sends it. Both repeat for ever.
class Recording {
public:
    explicit Recording(const MediaRigSettings& settings) {
        // Noise under the words keeps every talker in the mix during the pauses.
        static const Pcm words = Speech(kDeviceRate);
        // Halving keeps the words within 16384 either way, which leaves room for the noise before
        // the sum is narrowed to 16 bits.
        std::ranges::transform(words, Noise(words.size(), 500), std::back_inserter(speech_),
                               [](int a, int b) { return static_cast<std::int16_t>(a / 2 + b); });

        // A separate rig plays the sender: it captures the whole recording, and its sink collects
        // the plain datagrams that are enciphered below.
        MediaRig talker{settings};
        talker.Capture(speech_, 5ms);
        for (const auto& plain : talker.sink.datagrams) {
            // The 32 spare bytes give the cipher room to write more than it reads. The packet is
            // then cut to the length that Encrypt reports.
            auto& packet = packets_.emplace_back(plain.size() + 32);
            packet.resize(cipher->Encrypt(plain, kMediaHeaderSize, packet));
        }
    }

    std::span<const std::int16_t> Sound(std::size_t index) const {
        // Wraps by the count of packets, not by the length of the speech, so that Sound and Packet
        // repeat together. With 100 packets, index 205 becomes 5, and the sound starts at sample
        // 4800.
        return std::span{speech_}.subspan(index % packets_.size() * kPacketSamples, kPacketSamples);
    }
    ByteSpan Packet(std::size_t index) const { return packets_[index % packets_.size()]; }

    // Public because Call and Bare use the same object, and so the same key, to decipher these
    // packets and to encipher their own. It is initialised before the constructor's body, which
    // needs it.
    const std::unique_ptr<FrameCipher> cipher = FrameCipher::Create("2b7e151628aed2a6abf7158809cf4f3c");

private:
    Pcm speech_;
    std::vector<ByteVector> packets_;
};

/// A codec's recording, made once: google-benchmark calls a benchmark anew for each count of iterations that it tries,
/// and making one takes longer than a benchmark's run.
const Recording& RecordingOf(const MediaRigSettings& settings) {
    static std::map<std::uint16_t, Recording> recordings;
    // The recording is made only when the family is not in the map yet. The family alone is the
    // key, so a second group of settings with the same family would get the first one's recording.
    // References into a map survive later insertions, so a Call may keep one.
    return recordings.try_emplace(settings.family, settings).first->second;
}

/// A call's media processor and cipher, without a socket or a device.
class Call {
public:
    explicit Call(const MediaRigSettings& settings) : recording_(RecordingOf(settings)), rig_(settings) {
        // Each outgoing frame is enciphered into a new frame, which is then let go: the cost of
        // sending is counted without a socket. The lambda holds this, so a Call must stay where it
        // was made.
        rig_.sink.forward = [this](FramePtr frame) {
            recording_.cipher->Encrypt(frame->Datagram(), kMediaHeaderSize, new_ivp_frame()->data);
        };
    }

    void Receive(int talkers) {
        // The manual clock moves by one packet's length before the packets of that moment are
        // handed over.
        clock_.Advance(20ms);
        ++packet_;
        for (int talker = 0; talker < talkers; ++talker) {
            auto frame = new_ivp_frame();
            const auto length = recording_.cipher->Decrypt(recording_.Packet(packet_), kMediaHeaderSize, frame->data);
            // Decrypt's length includes the header, while the frame is told the size of its
            // payload alone.
            frame->SetMediaSize(length - kMediaHeaderSize);
            // All talkers share one recorded packet, so the header is rewritten to make each a
            // user of its own. The numbers come from packet_, which keeps counting when the
            // recording starts again; the sequence wraps at 8 bits, so packet 256 carries 0.
            auto header = MediaHeader::Read(frame->Datagram()).value_or(MediaHeader{});
            header.userId = 100 + talker;
            header.sequence = static_cast<std::uint8_t>(packet_);
            header.frameCounter = static_cast<std::uint16_t>(packet_);
            // Fixes who is loudest: with 80 tracks, the first six have energy 2000 and the other
            // 74 have 100.
            header.energy = static_cast<std::uint16_t>(talker < kTalkers ? 2000 : 100);
            header.Write(frame->data);
            ivpmedia_incoming_audio_frame(rig_.ap, std::move(frame));
        }
    }

    void Capture() { rig_.Capture(recording_.Sound(packet_), 5ms); }

    void Mix() {
        // Four reads of 5 ms take out what one Receive brought in. Each overwrites block_, so
        // Check sees only the last.
        for (std::size_t done = 0; done < kPacketSamples; done += kBlockSamples)
            ivpmedia_read_mixed_audio_data(rig_.ap, block_);
    }

    /// A figure counts only if the work was done.
    void Check(benchmark::State& state) {
        // Fails on a silent last block or on more than one packet in a hundred dropped: of 200
        // incoming, 2 dropped still pass and 3 do not.
        const auto statistics = rig_.Statistics();
        if (Rms(block_) == 0 || statistics.packetsDropped * 100 > statistics.packetsIncoming)
            state.SkipWithError("the mix is not playing");
    }

private:
    ManualClock clock_;
    const Recording& recording_;
    MediaRig rig_;
    std::size_t packet_ = 0;
    std::array<std::int16_t, kBlockSamples> block_{};
};

void Engine(benchmark::State& state, const MediaRigSettings& settings) {
    Call call{settings};
    const auto run = [&call] {
        call.Receive(kTalkers);
        call.Capture();
        call.Mix();
    };
    for (int i = 0; i < kWarmUpPackets; ++i) run();

    std::size_t allocations = 0;
    for ([[maybe_unused]] auto _ : state) {
        // Made anew in each iteration, around the run alone. The sum reported below is the total
        // over all iterations, not a mean.
        const AllocationCounter counter;
        run();
        allocations += counter.Count();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    call.Check(state);
}

/// The same codec, resampler and cipher calls, once for each packet, with nothing around them.
void Bare(benchmark::State& state, const MediaRigSettings& settings) {
    const Recording& recording = RecordingOf(settings);
    const auto& codec = *ivp_audio_codec_retrieve(ivp_audio_codec_get_id(settings.rate, settings.family));
    const ivpcodecs_codec_config_ config{settings.opus};
    // False for Opus, whose 48 kHz is the device's own rate: the sound then goes straight to the
    // encoder, and the decoded samples are not converted.
    const bool resampled = settings.rate != kDeviceRate;

    const auto encoder = codec.enc_create(&config);
    const auto down = ivpcodecs_resampler_create(kDeviceRate, settings.rate);
    // A decoder and a resampler carry state from one packet to the next, so each talker needs its
    // own.
    std::array<std::unique_ptr<AudioDecoder>, kTalkers> decoders;
    std::array<std::unique_ptr<Resampler>, kTalkers> ups;
    for (auto& decoder : decoders) decoder = codec.dec_create(&config);
    for (auto& up : ups) up = ivpcodecs_resampler_create(settings.rate, kDeviceRate);

    // Multiplying before dividing keeps the integers exact: 960 * 16000 / 48000 is 320 samples for
    // G.722 and Speex, and 960 for Opus.
    Pcm network(kPacketSamples * settings.rate / kDeviceRate);
    Pcm device(kPacketSamples);
    ByteVector plain(kFrameCapacity);
    ByteVector enciphered(kFrameCapacity);
    std::size_t packet = 0;
    for ([[maybe_unused]] auto _ : state) {
        const auto sound = recording.Sound(++packet);
        if (resampled) ivpcodecs_resampler_process(*down, sound, network);
        // The encoder writes behind the space kept for the header, so that the cipher gets a
        // datagram laid out as the engine's are.
        const int size = encoder->encode(resampled ? network : sound, std::span{plain}.subspan(kMediaHeaderSize));
        recording.cipher->Encrypt(std::span{plain}.first(kMediaHeaderSize + size), kMediaHeaderSize, enciphered);

        for (int talker = 0; talker < kTalkers; ++talker) {
            const auto length = recording.cipher->Decrypt(recording.Packet(packet), kMediaHeaderSize, plain);
            const auto payload = std::span{plain}.first(length).subspan(kMediaHeaderSize);
            // A packet that decodes to fewer samples than 20 ms would make this floor look cheaper
            // than it is.
            if (decoders[talker]->decode(payload, network).samples != std::ssize(network))
                state.SkipWithError("short packet");
            if (resampled) ivpcodecs_resampler_process(*ups[talker], network, device);
        }
    }
}

/// Every track is sending; the six loudest are heard.
void Mix(benchmark::State& state, const MediaRigSettings& settings, int tracks) {
    Call call{settings};
    for (int i = 0; i < kWarmUpPackets; ++i) call.Receive(tracks), call.Mix();

    for ([[maybe_unused]] auto _ : state) {
        call.Receive(tracks);
        // Only the mixing is timed. Receive has to run in each iteration to supply the packets,
        // but its cost stays out of the figure, which is why Mix is registered with UseManualTime.
        const auto start = std::chrono::steady_clock::now();
        call.Mix();
        state.SetIterationTime(std::chrono::duration<double>{std::chrono::steady_clock::now() - start}.count());
    }
    call.Check(state);
}

// Each Engine is followed by its Bare, so that rounds measure the two close together.
BENCHMARK_CAPTURE(Engine, G722, kG722);
BENCHMARK_CAPTURE(Bare, G722, kG722);
BENCHMARK_CAPTURE(Engine, Opus, kOpus);
BENCHMARK_CAPTURE(Bare, Opus, kOpus);
BENCHMARK_CAPTURE(Engine, Speex, kSpeex);
BENCHMARK_CAPTURE(Bare, Speex, kSpeex);
BENCHMARK_CAPTURE(Mix, 80, kG722, 80)->UseManualTime();
BENCHMARK_CAPTURE(Mix, 6, kG722, 6)->UseManualTime();

}  // namespace
