// The least that any client must do, as a floor for the engine's process. Runs until it is killed.
//
//     bare_client tick    wakes every 3 ms
//     bare_client call    also streams the default devices through the echo canceller and G.722, both ways
//     bare_client loop    plays what it captures, which shows the devices' own delay

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "audio/device/echo_canceller.h"
#include "audio/device/sound_system.h"
#include "foundation/scheduling/adaptive_sleep.h"
#include "media/codecs/g722_codec.h"
#include "media/codecs/resampler.h"

namespace {

constexpr int kDeviceRate = 48000;
constexpr int kNetworkRate = 16000;

class Loop : public SoundStreamListener {
public:
    void OnAudio(std::span<const std::int16_t> captured, std::span<std::int16_t> toPlay) override {
        std::ranges::copy(captured, toPlay.begin());
    }
    void OnError() override { std::abort(); }
};

class Call : public Loop {
public:
    void OnAudio(std::span<const std::int16_t> captured, std::span<std::int16_t> toPlay) override {
        for (std::size_t i = 0; i < captured.size(); ++i) {
            toPlay[i] = std::exchange(frame_[filled_], captured[i]);
            if (++filled_ == frame_.size()) ProcessFrame();
        }
    }

private:
    /// Turns the captured frame into the next one to play.
    void ProcessFrame() {
        std::array<std::int16_t, kNetworkRate / 100> network{};
        std::array<std::uint8_t, network.size() / 2> packet{};
        canceller_.CleanCapture(frame_);
        ivpcodecs_resampler_process(*down_, frame_, network);
        encoder_->encode(network, packet);
        decoder_->decode(packet, network);
        ivpcodecs_resampler_process(*up_, network, frame_);
        canceller_.OnPlayback(frame_);
        filled_ = 0;
    }

    EchoCanceller canceller_{kDeviceRate};
    std::unique_ptr<Resampler> down_ = ivpcodecs_resampler_create(kDeviceRate, kNetworkRate);
    std::unique_ptr<Resampler> up_ = ivpcodecs_resampler_create(kNetworkRate, kDeviceRate);
    std::unique_ptr<AudioEncoder> encoder_ = ivpcodecs_g722_enc_create();
    std::unique_ptr<AudioDecoder> decoder_ = ivpcodecs_g722_dec_create();
    std::array<std::int16_t, EchoCanceller::FrameSamples(kDeviceRate)> frame_{};
    std::size_t filled_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "tick";
    const std::unique_ptr<Loop> listener = mode == "call" ? std::make_unique<Call>() : std::make_unique<Loop>();
    std::unique_ptr<SoundStream> stream;
    if (mode != "tick") {
        stream = CreateCubebSoundSystem()->Open({kDeviceRate, "", ""}, *listener);
        if (!stream || !stream->Start()) return std::fputs("No sound device\n", stderr), 1;
    }
    for (FCAdaptiveSleep tick{std::chrono::milliseconds{3}};;) tick.Sleep();
}
