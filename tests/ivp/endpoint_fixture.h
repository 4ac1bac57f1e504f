/// A bare endpoint on a loopback socket and a stepped clock, facing a peer that the test plays by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ivp/call/processor.h"
#include "ivp/call/processor_action.h"
#include "ivp/call/state_machine.h"
#include "ivp/endpoint.h"
#include "ivp/frame_pool.h"
#include "ivp/support/wire_peer.h"
#include "ivp/transport/socket_actions.h"
#include "support/hex.h"
#include "support/stepped_time.h"

inline constexpr char kKey[] = "2b7e151628aed2a6abf7158809cf4f3c";
inline constexpr char kOtherKey[] = "00112233445566778899aabbccddeeff";
inline constexpr std::uint16_t kPeerCall = 7;

using CallPtr = std::shared_ptr<ivp_processor_>;
using Texts = std::vector<std::string>;

/// An endpoint together with the layer above it, which lets go of a call as soon as it is cleared.
class Node : private EndpointListener {
public:
    Node() {
        endpoint->localCapability = 0xB64;
        endpoint->listener = this;
        EXPECT_TRUE(socket.Open(true) && socket.Listen(0));
        receiver_->ResetSocket(socket);
        transmitter_->ResetSocket(socket);
        EXPECT_TRUE(receiver_->Init() && transmitter_->Init());
    }
    virtual ~Node() = default;

    std::uint16_t Port() const { return socket.GetLocalPort(); }
    std::size_t CallCount() const { return endpoint->calls.All().size(); }

    /// Null when the call cannot be placed.
    CallPtr Dial(const ContactParameters& parameters, ProcessorType type = ProcessorType::Ordinary) {
        const auto call = IVPProcessorAction::Start(endpoint, 0, "test")->Processor();
        call->proc_type = type;
        Adopt(*call);
        return ivp_processor_contact_remote_node(*call, parameters) ? call : nullptr;
    }

    FCSock socket;
    const std::shared_ptr<IvpEndpoint> endpoint = std::make_shared<IvpEndpoint>();
    KeyList keys{kKey};
    eIVPAnswerCallResponse answer = eIVPAnswerCallResponse::AnswerNow;

    CallPtr newest;
    Texts events;
    std::vector<ConnectionToken> keyRequests;
    /// Payloads are only counted while this is off.
    bool recording = true;
    int payloads = 0;

private:
    struct Listener final : CallListener {
        Listener(Node& owner, ivp_processor_& processor) : node(owner), call(processor) {}

        void OnCallEstablished() override { node.events.emplace_back("up"); }
        void OnCallCleared() override {
            node.events.push_back("down " + std::to_string(call.error) + " " + call.details.error_string);
            call.listener = nullptr;
            call.ap_terminating = true;
            ivp_processor_wake(call);
        }
        void OnCallData(const ivp_frame_& frame) override { Note("data ", frame.Payload()); }
        void OnCallAudio(FramePtr frame) override { Note("audio ", frame->Datagram().subspan(2)); }
        void Note(const char* what, ByteSpan bytes) {
            ++node.payloads;
            if (node.recording) node.events.push_back(what + Hex(bytes));
        }

        Node& node;
        ivp_processor_& call;
    };

    void Adopt(ivp_processor_& call) {
        call.listener = listeners_.emplace_back(std::make_unique<Listener>(*this, call)).get();
        newest = call.shared_from_this();
    }

    eIVPAnswerCallResponse OnIncomingCall(ivp_processor_& call) override {
        Adopt(call);
        return answer;
    }
    KeyList GetKeys() override { return keys; }
    void RequestKeys(const ivp_processor_& call) override { keyRequests.push_back(call.token); }
    void OnKeyInUse(const ivp_processor_& /*call*/) override {}

    std::shared_ptr<IVPReceiverAction> receiver_ = std::make_shared<IVPReceiverAction>(endpoint);
    std::shared_ptr<IVPTransmitterAction> transmitter_ = std::make_shared<IVPTransmitterAction>(endpoint);
    std::vector<std::unique_ptr<Listener>> listeners_;
};

class EndpointTest : public testing::Test {
protected:
    void SetUp() override { IVPProcessorAction::s_maxCallsPerRun = 4; }

    void TearDown() override {
        time.scheduler->DropActions();
        EXPECT_EQ(CountFrames().held, node.endpoint->receiver.mediaQueue.count()) << "frames leaked";
    }

    static ContactParameters To(std::uint16_t port, bool encrypted = false) {
        return {"127.0.0.1",
                port,
                encrypted,
                {.userId = 0x01020304,
                 .username = "u",
                 .displayname = "d",
                 .callingName = "c",
                 .encryptKey = kKey,
                 .protectionLevel = 2,
                 .codecFamily = 0x20,
                 .samplingRate = 16000,
                 .provisioning = {160, 20, 1}}};
    }

    static ByteVector Enciphered(ByteSpan plain, const char* key = kKey, std::size_t clearBytes = 4) {
        ByteVector wire(kFrameCapacity);
        wire.resize(FrameCipher::Create(key)->Encrypt(plain, clearBytes, wire));
        return wire;
    }

    /// A frame of the peer's call.
    static ByteVector Frame(FrameKind kind, std::uint16_t destination, std::string_view bodyHex = {}) {
        return FullFrameBytes({kPeerCall, destination, false, 0x11223344, 1, 9, kind}, bodyHex);
    }

    static ByteVector AckOf(ByteSpan frame) {
        const auto header = FullFrameHeader::Read(frame).value();
        return FullFrameBytes({kPeerCall, header.source, false, header.timestamp, header.iseq, 0, FrameKind::Ack});
    }

    /// Each frame from its type on, in hexadecimal.
    static Texts Tails(const std::vector<ByteVector>& frames) {
        Texts tails;
        for (const auto& frame : frames) tails.push_back(Hex(ByteSpan{frame}.subspan(12)));
        return tails;
    }

    /// Lets the node work off what it has been sent, and returns what it has sent the peer.
    std::vector<ByteVector> Settle() {
        time.Step(20);
        return peer.Take();
    }

    std::vector<ByteVector> Exchange(ByteSpan datagram) {
        peer.Send(node.Port(), datagram);
        return Settle();
    }

    /// An outgoing call that the peer has accepted and answered, in cipher when the call has a key.
    CallPtr Establish(bool encrypted = false, ProcessorType type = ProcessorType::Ordinary) {
        auto call = node.Dial(To(peer.Port(), encrypted), type);
        Settle();
        for (const auto kind : {FrameKind::Accept, FrameKind::Answer}) {
            const auto frame = Frame(kind, call->localCallNumber);
            Exchange(encrypted ? Enciphered(frame) : frame);
        }
        EXPECT_EQ(std::exchange(node.events, {}), Texts{"up"});
        return call;
    }

    SteppedScheduler time{std::chrono::milliseconds{1}};
    Node node;
    WirePeer peer;
};
