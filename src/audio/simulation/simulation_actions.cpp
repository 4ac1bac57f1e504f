/*
 * Plays the part of a sound card: a thread per action opens a Period on the stream, runs the
 * action on the routed calls, and sleeps until the next deadline. Capture makes up blocks and
 * passes them to the engine; playback reads the engine's mix and boils it down to one character in
 * a file. The stream's format must be set before an action starts and stay set until it is
 * destroyed, since the period's length is worked out from it in each round.
 */
#include "audio/simulation/simulation_actions.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "foundation/log.h"
#include "media/media_processor.h"

namespace {

constexpr const char* kModule = "General";

// In whole milliseconds, rounded down: 160 frames at 8000 Hz give 160 * 1000 / 8000 = 20. The
// sample rate must not be zero.
std::chrono::milliseconds PeriodOf(const AudioStreamConfig& stream) {
    return std::chrono::milliseconds{stream.format.framesPerBuffer * 1000 / stream.format.sampleRate};
}

class CaptureAction {
public:
    CaptureAction(int frames, const SimulAudioCodec& codec) : frames_{frames}, codec_{codec} {}

    void operator()(const AudioStreamConfig::Period& period) const {
        for (const IVPConnectionEntry* call : period.Capture()) {
            if (!call) continue;
            FramePtr block = new_ivp_frame();
            block->SetMediaSize(frames_ * sizeof(std::int16_t));
            // Starts negated because the loop flips the sign before storing: a level of 500 gives
            // 500, -500, 500 and so on, whose mean magnitude is 500 again.
            int value = -codec_.GetLevel();
            for (std::int16_t& sample : block->Samples()) sample = static_cast<std::int16_t>(value = -value);
            ivpmedia_process_outgoing_audiodata(*call->processor, std::move(block));
        }
    }

private:
    int frames_;
    const SimulAudioCodec& codec_;
};

class PlaybackAction {
public:
    explicit PlaybackAction(const AudioStreamConfig& stream) : stream_{stream}, mix_(stream.format.framesPerBuffer) {}

    void Process(const AudioStreamConfig::Period& period) {
        for (int port = 0; port < AudioStreamConfig::kMaxPorts; ++port) {
            const IVPConnectionEntry* call = period.Playback()[port];
            if (!call) continue;
            Output& output = outputs_[port];
            // The record is fetched only when routes have changed, as fetching it takes the route
            // lock. A route without a file name is skipped, and its mix is not read.
            if (period.RoutesChanged()) output.UseFile(stream_.RouteRecord(port, true).fileName);
            if (output.name.empty()) continue;
            output.Open();
            ivpmedia_read_mixed_audio_data(*call->processor, mix_);
            if (output.file.is_open()) output.file.put(Summary());
        }
    }

private:
    struct Output {
        /// A port may pass to another call, with another file.
        void UseFile(const std::string& wanted) {
            // Assigning a fresh Output closes the old file and lets the new name be logged again.
            // With the same name the file stays open and goes on growing.
            if (wanted != name) *this = {.name = wanted};
        }

        /// Tried again in every period until it works.
        void Open() {
            if (file.is_open()) return;
            if (!tried) FC_LOG(4, kModule, "PlaybackAction opening " << name);
            file.open(name);
            if (file.is_open()) {
                FC_LOG(4, kModule, "PlaybackAction opened successfully " << name);
            } else if (!tried) {
                FC_LOG(2, kModule, "PlaybackAction failed to open " << name);
            }
            tried = true;
        }

        std::string name;
        std::ofstream file = {};
        bool tried = false;
    };

    char Summary() const {
        // Starting at 10 caps the result: samples 7, -3 and 12 give '3', while a period with
        // nothing below 10 gives '#'. A single zero sample is enough for '0'.
        int smallest = 10;
        // A magnitude is taken in 16 bits, in which that of -32768 is the smallest of all.
        for (const std::int16_t sample : mix_) smallest = std::min(smallest, std::abs(sample) % 32768);
        return smallest < 10 ? static_cast<char>('0' + smallest) : '#';
    }

    const AudioStreamConfig& stream_;
    std::vector<std::int16_t> mix_;
    std::array<Output, AudioStreamConfig::kMaxPorts> outputs_;
};

}  // namespace

// The thread starts during construction, so it has to be initialised after the members that Run
// uses.
SimulAction::SimulAction(std::string name, AudioStreamConfig& stream, Process process)
    : name_{std::move(name)},
      stream_{stream},
      process_{std::move(process)},
      thread_{[this](const std::stop_token& stop) { Run(stop); }} {}

void SimulAction::Run(const std::stop_token& stop) {
    // Like the sound card that it stands in for, it keeps real time whatever clock the engine runs on.
    for (auto next = std::chrono::steady_clock::now(); !stop.stop_requested();) {
        {
            // Asked before the Period is built, because its constructor takes the new routes and
            // lowers the flag.
            if (stream_.IsRouteChangePending()) FC_LOG(8, kModule, name_ << " Route Changed ");
            const AudioStreamConfig::Period period{stream_};
            if (period.RoutesChanged()) FC_LOG(8, kModule, name_ << " Route Updated");
            // The check sits inside the period, so routes are renewed and waiters woken even while
            // the stream is not running.
            if (stream_.status == StreamStatus_Running) process_(period);
            // The period's end wakes whoever waits for it, as a device's callback would.
            if (stream_.IsSyncWaiting()) FC_LOG(8, kModule, name_ << " Needed Signal From Callback");
        }
        // The period has ended by now, so a waiting control side is held up by the processing but
        // not by this sleep. Counting from the last deadline makes up for delays: with 20 ms
        // periods, a round that ends at 25 is followed at once by the next, which then aims for
        // 40.
        next += PeriodOf(stream_);
        std::this_thread::sleep_until(next);
    }
}

std::unique_ptr<SimulAction> StartCaptureAction(AudioStreamConfig& stream, const SimulAudioCodec& codec) {
    FC_LOG(4, kModule, "CaptureAction rate: " << PeriodOf(stream).count());
    return std::make_unique<SimulAction>("SimulCapture", stream, CaptureAction{stream.format.framesPerBuffer, codec});
}

std::unique_ptr<SimulAction> StartPlaybackAction(AudioStreamConfig& stream) {
    FC_LOG(4, kModule, "PlaybackAction rate: " << PeriodOf(stream).count());
    auto action = std::make_shared<PlaybackAction>(stream);
    // Shared, because std::function needs a callable that can be copied, and the open files in
    // PlaybackAction cannot be.
    return std::make_unique<SimulAction>("SimulPlayback", stream,
                                         [action](const auto& period) { action->Process(period); });
}
