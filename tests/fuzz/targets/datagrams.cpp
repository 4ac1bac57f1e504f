// Datagrams into the UDP socket of an IVP manager, from the peer of its call and from a stranger, while the local side
// does what its user might. The first step sets the scene; each later one begins with an `Action`.

#include <array>
#include <deque>
#include <numeric>
#include <set>

#include "calls/support/loopback.h"
#include "fuzz/harness/script.h"
#include "fuzz/harness/target.h"
#include "ivp/call/authentication.h"
#include "ivp/call/routing.h"
#include "ivp/frame_cipher.h"
#include "ivp/frame_pool.h"
#include "ivp/media_frame.h"
#include "ivp/support/wire_peer.h"
#include "media/support/media_rig.h"

namespace {

using namespace std::chrono_literals;

/// The first step: these flags, the row of the codec, the protection level, and the answer to an incoming call.
enum Scene : std::uint8_t { kOutgoing = 1, kEncrypted = 2, kMatrix = 4, kPeerToPeer = 8, kUnknownKey = 16 };

enum class Action {
    Raw,        ///< Sending, the datagram
    Full,       ///< Sending, kind (2), age of the frame that it answers, elements or data
    Media,      ///< Sending, a media frame whose call number and length are put right
    Flood,      ///< count, step of the call number: the last datagram again and again
    Wait,       ///< cycles, tenths of a second for each
    Answer,     ///< The local side from here on.
    HangUp,     //
    GiveKey,    ///< whether to deny it
    Talk,       ///< blocks, each of them captured and played
    WriteData,  ///< the data
    Count
};

/// How a datagram is sent. The high four bits are the sender's call number, less one.
enum Sending : std::uint8_t { kEnciphered = 1, kFromStranger = 2, kToNoCall = 4, kSequenceAgain = 8 };

/// What waits to be read, sent, acknowledged or played. A flood within the budget is more than twice that.
constexpr std::size_t kMaxFramesOfCall = 2 * kMaxQueuedFrames;
/// Those queued and those parked.
constexpr std::size_t kMaxFramesOfStranger = 2 * kMaxUnauthenticatedFrames;

constexpr std::size_t kFloodPerCycle = 32;

class Session {
public:
    explicit Session(ByteReader in) : scene_(in.U8()) {
        const auto codecs = ivp_audiocodec_all_codecs();
        const AudioCodec& codec = codecs[in.U8() % codecs.size()];
        auto parameters = LoopbackParameters(peer_.Port());
        parameters.Encrypted = scene_ & kEncrypted;
        parameters.ForceP2PAudio = scene_ & kPeerToPeer;
        parameters.ConnectionType = scene_ & kMatrix ? IVPConnectionType::Matrix : IVPConnectionType::Ivr;
        parameters.CodecFamily = codec.Family();
        parameters.SamplingRate = static_cast<std::uint16_t>(codec.Rate());
        parameters.ProtectionLevel = in.U8();
        if (codec.Family() == kCodecFamilySpeex || codec.Family() == kCodecFamilyOpus) {
            parameters.FramesPerPacket = 1;
            parameters.FrameTime = static_cast<std::uint16_t>(codec.Rate() / 50);
        }

        constexpr std::array kAnswers{eIVPAnswerCallResponse::AnswerNow, eIVPAnswerCallResponse::Pending,
                                      eIVPAnswerCallResponse::Deny};
        manager_.answer = kAnswers[in.U8() % kAnswers.size()];
        manager_.incomingType = parameters.ConnectionType;
        if (scene_ & kUnknownKey) manager_.SetDefaultDecryptionKey(std::string(32, '0'));
        FC_CHECK(manager_.Initialize(&audio_));
        if (scene_ & kOutgoing) FC_CHECK(manager_.ContactRemoteIVP(parameters, manager_.ReserveAvailableCallNumber()));
        Settle();
    }

    void Step(ByteReader in) {
        switch (const auto action = Choose<Action>(in)) {
            case Action::Raw:
            case Action::Full:
            case Action::Media:
                Send(action, in);
                break;
            case Action::Flood:
                Flood(in);
                break;
            case Action::Wait:
                Wait(in);
                break;
            case Action::GiveKey:
                GiveKey(in.U8() != 0);
                break;
            default:
                if (const auto call = manager_.newestCall.lock()) Act(action, *call, in);
        }
        Settle();
    }

    /// A peer that falls silent leaves nothing behind, but for a call that is up or waits for its user.
    void CheckThatStrangersAreForgotten() {
        for (int i = 0; i < 120 && CountFrames().held > 0; ++i) {
            time_.clock.Advance(5s);
            time_.Step(4);
        }
        if (manager_.GetNumberOfActiveConnections() == 0) FC_CHECK(time_.RunUntil(NoFrameIsHeld, 10s));
    }

private:
    static bool NoFrameIsHeld() { return CountFrames().held == 0; }

    void Send(Action action, ByteReader& in) {
        sending_ = in.U8();
        const std::uint16_t source = (sending_ >> 4) + 1;
        if (action == Action::Full) {
            datagram_ = FullFrame(source, in);
        } else {
            const auto bytes = in.Rest();
            datagram_.assign(bytes.begin(), bytes.end());
        }
        if (auto header = MediaHeader::Read(datagram_); header && action == Action::Media) {
            header->callNumber = source;
            header->frameLength = std::min<std::uint32_t>(datagram_.size(), MediaHeader::kMaxFrameLength);
            header->Write(datagram_);
        }
        Transmit();
    }

    ByteVector FullFrame(std::uint16_t source, ByteReader& in) {
        const FrameKind kind{in.U16Be()};
        const std::size_t age = in.U8();
        const FullFrameHeader answered = age < heard_.size() ? heard_[age] : FullFrameHeader{};
        if (kind != FrameKind::Ack && !(sending_ & kSequenceAgain)) ++sequence_;
        auto bytes = FullFrameBytes({.source = source,
                                     .destination = sending_ & kToNoCall ? std::uint16_t{0} : answered.source,
                                     .timestamp = answered.timestamp,
                                     .oseq = kind == FrameKind::Ack ? answered.iseq : sequence_,
                                     .iseq = static_cast<std::uint8_t>(answered.oseq + 1),
                                     .kind = kind});
        ByteWriter::Appending(bytes).Bytes(in.Rest());
        return bytes;
    }

    void Transmit() {
        ByteSpan bytes = datagram_;
        if (sending_ & kEnciphered) {
            const std::size_t clearOfMedia = scene_ & kMatrix ? 2 : kMediaHeaderSize;
            const std::size_t clear = FullFrameHeader::Read(bytes) ? kFullFrameClearBytes : clearOfMedia;
            bytes = ByteSpan{buffer_}.first(cipher_->Encrypt(bytes, clear, buffer_));
        }
        senders_.emplace(sending_ & kFromStranger, ByteReader{bytes}.U16Be());
        (sending_ & kFromStranger ? stranger_ : peer_).Send(manager_.GetListenPort(), bytes);
    }

    void Flood(ByteReader& in) {
        const std::size_t count = datagrams_.Take(std::size_t{16} * in.U8());
        const std::uint8_t step = in.U8();
        const std::size_t callNumbers = 256 / std::gcd(int{step}, 256);
        if (callNumbers > 1 && callNumbers < kFloodPerCycle) overfedCalls_ += callNumbers;
        for (std::size_t i = 1; i <= count && datagram_.size() >= kFullFrameHeaderSize; ++i) {
            const bool clearCopy = HasSourceCopy(datagram_);
            datagram_[1] += step;
            if (clearCopy) datagram_[5] += step;
            Transmit();
            if (i % kFloodPerCycle == 0) Settle(1);
        }
    }

    void Wait(ByteReader& in) {
        const std::size_t cycles = cycles_.Take(in.U8());
        const auto each = in.U8() * 100ms;
        for (std::size_t i = 0; i < cycles; ++i) {
            time_.clock.Advance(each);
            Settle(1);
        }
    }

    void GiveKey(bool deny) {
        if (manager_.keyRequests.empty()) return;
        const ConnectionToken token = manager_.keyRequests.back();
        deny ? manager_.DenyDecryptionKey(token) : manager_.ProvideDecryptionKey(token, kTestKey);
    }

    void Act(Action action, IVPConnection& call, ByteReader& in) {
        if (action == Action::Answer) call.AnsweringCall(eIVPAnswerCallResponse::AnswerNow);
        if (action == Action::HangUp) call.Hangup("Done");
        if (action == Action::WriteData) call.WriteData(in.Rest());
        if (action != Action::Talk) return;
        static const Pcm tone = DeviceTone(10ms);
        for (std::size_t blocks = blocks_.Take(in.U8()); blocks > 0; --blocks) {
            call.WriteMedia(PcmBlock(tone));
            call.ReadMedia(*new_ivp_frame(), std::span{tone}.size_bytes());
            time_.clock.Advance(10ms);
        }
    }

    /// Lets the manager work, and notes the frames that it sends and that ask for an answer.
    void Settle(int cycles = 3) {
        time_.Step(cycles);
        for (const auto& datagram : peer_.Take()) {
            ByteSpan plain = datagram;
            if (!FullFrameHeader::Read(plain)) continue;
            if (!HasSourceCopy(plain)) {
                plain = ByteSpan{buffer_}.first(cipher_->Decrypt(plain, kFullFrameClearBytes, buffer_));
            }
            const auto header = FullFrameHeader::Read(plain);
            if (header && header->kind != FrameKind::Ack && !header->retransmitted) heard_.push_front(*header);
        }
        const std::size_t calls = std::max<std::size_t>(manager_.GetNumberOfActiveConnections(), 1) + overfedCalls_;
        const std::size_t strangers = std::min(senders_.size(), kMaxProvisionalCalls);
        FC_CHECK(CountFrames().held <= calls * kMaxFramesOfCall + strangers * kMaxFramesOfStranger);
    }

    const std::uint8_t scene_;
    SteppedScheduler time_;
    IVPMediaAudioDriverManager audio_;
    RecordingManager manager_;

    WirePeer peer_;
    WirePeer stranger_;
    const std::unique_ptr<FrameCipher> cipher_ = FrameCipher::Create(kTestKey);
    std::array<std::uint8_t, kFrameCapacity> buffer_{};
    std::deque<FullFrameHeader> heard_;  ///< Newest first.
    std::uint8_t sequence_ = 0;
    std::uint8_t sending_ = 0;
    ByteVector datagram_;
    std::size_t overfedCalls_ = 0;  ///< Those of a flood that got more than the one frame that they read in a cycle.
    std::set<std::pair<int, std::uint16_t>> senders_;  ///< By socket and call number.

    Budget datagrams_{2400};
    Budget cycles_{400};
    Budget blocks_{30};
};

const FuzzTarget target{"datagrams", [](ByteSpan input) {
                            const auto steps = SplitSteps(input);
                            Session session{ByteReader{steps.front()}};
                            for (const auto& step : std::span{steps}.subspan(1)) session.Step(ByteReader{step});
                            session.CheckThatStrangersAreForgotten();
                        }};

}  // namespace
