// Media frames through loss recovery, the jitter buffers, a decoder and the mix. The first step configures the
// receiver; each later one begins with an `Action`.

#include <memory>
#include <sstream>
#include <utility>

#include "fuzz/harness/script.h"
#include "fuzz/harness/target.h"
#include "ivp/frame_pool.h"
#include "media/support/media_rig.h"
#include "support/stepped_time.h"

namespace {

using std::chrono::milliseconds;

/// The first step: these flags, the row of the codec, the packet time, the layers of redundancy, and the least, the
/// expected and a quarter of the greatest jitter.
enum Mode : std::uint8_t { kPeerToPeer = 1, kRawFrames = 2, kShrink = 4 };

enum class Action {
    Raw,     ///< the datagram
    Frame,   ///< user, energy, payload: the next frame of that user
    Speak,   ///< packets of a real encoder, which of each eight are lost, a place and the bytes to XOR in there
    Repeat,  ///< count, and the steps of the user, the sequence and the frame counter, and the time to play after each
    Play,    ///< reads, ms for each
    Stall,   ///< tenths of a second
    Volume,  ///< user, conference, volume in hundreds (255 removes it), priority
    Count
};

/// What one sender may make the receiver hold: a second of the shortest packets, and the window of recovery.
constexpr std::size_t kMaxFramesPerTrack = 1100;

MediaRigSettings ReadSettings(ByteReader& in) {
    const std::uint8_t mode = in.U8();
    const auto codecs = ivp_audiocodec_all_codecs();
    const AudioCodec& codec = codecs[in.U8() % codecs.size()];
    return {.family = codec.Family(),
            .rate = codec.Rate(),
            .frameDuration = milliseconds{in.U8()},
            .p2p = (mode & kPeerToPeer) != 0,
            .rawFrames = (mode & kRawFrames) != 0,
            .jitter = {.reduceWaitingPeriod = 3, .reduceByAutoDelete = (mode & kShrink) != 0}};
}

class Session {
public:
    explicit Session(ByteReader in) : settings_(ReadSettings(in)), layers_(in.U8()) {
        settings_.jitter.minimum = milliseconds{in.U8()};
        settings_.jitter.expected = milliseconds{in.U8()};
        settings_.jitter.maximum = milliseconds{4 * in.U8()};
        receiver_ = MakeRig();
    }

    void Step(ByteReader in) {
        switch (Choose<Action>(in)) {
            case Action::Raw:
                return Deliver(in.Rest());
            case Action::Frame:
                return Frame(in);
            case Action::Speak:
                return Speak(in);
            case Action::Repeat:
                return Repeat(in);
            case Action::Play:
                for (int reads = in.U8(), each = in.U8(); reads > 0; --reads) Play(each);
                return;
            case Action::Stall:
                return clock_.Advance(milliseconds{100 * in.U8()});
            default:
                return SetVolume(in);
        }
    }

    void Finish() {
        Play(20);
        receiver_->Statistics(true);
        std::ostringstream state;
        ivpmedia_write_audio_state(receiver_->ap, state);
    }

private:
    std::unique_ptr<MediaRig> MakeRig() const {
        auto rig = std::make_unique<MediaRig>(settings_);
        ivpmedia_config_recovery(rig->ap, layers_, 2 * layers_ + 1);
        return rig;
    }

    void Deliver(ByteSpan datagram) {
        datagram = datagram.first(std::min<std::size_t>(datagram.size(), kFrameCapacity));
        last_ = ByteVector{datagram.begin(), datagram.end()};
        ivpmedia_incoming_audio_frame(receiver_->ap, ReceivedFrame(last_));
    }

    void Frame(ByteReader& in) {
        ++frames_;
        MediaHeader header{.callNumber = 1, .sequence = static_cast<std::uint8_t>(frames_), .frameCounter = frames_};
        header.userId = in.U8();
        header.energy = in.U8();
        const auto payload = in.Bytes(std::min<std::size_t>(in.Remaining(), 4000));
        Deliver(ReceivedFrame(header, payload)->Datagram());
    }

    void Speak(ByteReader& in) {
        if (!sender_) sender_ = MakeRig();
        const int packets = in.U8();
        const unsigned lost = in.U8();
        const std::size_t place = in.U8();
        const auto damage = in.Rest();
        const auto packetTime = settings_.frameDuration.count();
        static const Pcm tone = DeviceTone(milliseconds{255});

        for (int i = 0; i < packets && spokenMs_.Take(packetTime + 5) > 0; ++i) {
            sender_->Capture(std::span{tone}.first(packetTime * kDeviceSamplesPerMs),
                             milliseconds{packetTime % 5 == 0 ? 5 : 1});
            for (auto& datagram : std::exchange(sender_->sink.datagrams, {})) {
                for (std::size_t k = 0; k < damage.size(); ++k) datagram[(place + k) % datagram.size()] ^= damage[k];
                if ((lost >> i % 8 & 1) == 0) Deliver(datagram);
            }
            Play(packetTime);
        }
    }

    void Repeat(ByteReader& in) {
        const std::size_t count = repeats_.Take(std::size_t{8} * in.U8());
        const auto steps = in.Bytes(4);
        auto header = MediaHeader::Read(last_);
        if (!header || steps.empty()) return;
        for (std::size_t i = 0; i < count; ++i) {
            header->userId += steps[0];
            header->sequence += steps[1];
            header->frameCounter += static_cast<std::int8_t>(steps[2]);
            header->Write(last_);
            Deliver(last_);
            Play(steps[3]);
        }
        if (steps[0] != 0) manySenders_ = true;
        FC_CHECK(manySenders_ || CountFrames().held <= kMaxFramesPerTrack + frames_);
    }

    void Play(std::size_t ms) {
        if (ms == 0 || playedMs_.Take(ms) == 0) return;
        clock_.Advance(milliseconds{ms});
        Pcm pcm(ms * kDeviceSamplesPerMs);
        const int bytes = static_cast<int>(std::span{pcm}.size_bytes());
        FC_CHECK(ivpmedia_read_mixed_audio_data(receiver_->ap, pcm) <= bytes);
        FramePtr frame;
        if (settings_.rawFrames) ivpmedia_read_mixed_audio_data_no_copy(receiver_->ap, frame, bytes);
    }

    void SetVolume(ByteReader& in) {
        const std::uint32_t user = in.U8();
        const std::uint32_t conference = in.U8();
        const std::uint32_t volume = in.U8();
        if (volume == UINT8_MAX) return ivpmedia_remove_user_conf_volume(receiver_->ap, user, conference);
        ivpmedia_set_volume_level(receiver_->ap, user, conference, 100 * volume, static_cast<std::int8_t>(in.U8()));
    }

    ManualClock clock_;
    MediaRigSettings settings_;
    const unsigned layers_;
    std::unique_ptr<MediaRig> receiver_;
    std::unique_ptr<MediaRig> sender_;
    ByteVector last_;
    std::uint16_t frames_ = 0;
    bool manySenders_ = false;

    Budget spokenMs_{600};
    Budget playedMs_{2500};
    Budget repeats_{1400};
};

const FuzzTarget target{"media", [](ByteSpan input) {
                            const auto steps = SplitSteps(input);
                            Session session{ByteReader{steps.front()}};
                            for (const auto& step : std::span{steps}.subspan(1)) session.Step(ByteReader{step});
                            session.Finish();
                        }};

}  // namespace
