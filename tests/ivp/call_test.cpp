// Calls between well-meaning peers.
#include <functional>

#include "endpoint_fixture.h"
#include "ivp/call/routing.h"
#include "ivp/media_frame.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"

using namespace std::chrono_literals;

namespace {

using Call = EndpointTest;

/// 17 bytes of header, less the call number, and three of audio.
constexpr char kMediaTail[] = "01000f0002030400000000002a0005aabbcc";

FramePtr MediaFrame(const ivp_processor_& call) {
    auto frame = new_ivp_frame();
    frame->SetMediaSize(3);
    const MediaHeader header{call.localCallNumber, 1, 0, frame->length, 2, 3, 4, 0, 42, 5};
    header.Write(frame->data);
    ByteWriter{frame->Payload()}.U8(0xAA).U8(0xBB).U8(0xCC);
    return frame;
}

TEST_F(Call, TwoEndpointsConnectCarryPayloadsAndHangUp) {
    Node other;
    for (const bool encrypted : {false, true}) {
        for (const auto& ends : {std::pair{&node, &other}, {&other, &node}}) {
            auto& caller = *ends.first;
            auto& callee = *ends.second;
            const auto outgoing = caller.Dial(To(callee.Port(), encrypted));
            ASSERT_TRUE(time.RunUntil([&] { return !caller.events.empty() && !callee.events.empty(); }));
            const auto incoming = callee.newest;
            EXPECT_EQ(incoming->encrypted, encrypted);
            EXPECT_EQ(incoming->details.userId, 0x01020304U);
            EXPECT_EQ(incoming->details.provisioning, (additionalProvisioning_{160, 20, 1}));

            for (const auto& call : {outgoing, incoming}) {
                EXPECT_TRUE(ivp_processor_transmit_media(*call, MediaFrame(*call)));
                EXPECT_TRUE(ivp_processor_transmit_data(*call, FromHex("010203")));
            }
            ASSERT_TRUE(time.RunUntil([&] { return caller.events.size() == 3 && callee.events.size() == 3; }));
            EXPECT_EQ(CountFrames().held, 0U) << "a frame waits for its acknowledgement";

            ivp_processor_hangup(*outgoing, "bye", 0);
            ASSERT_TRUE(time.RunUntil([&] { return caller.CallCount() + callee.CallCount() == 0; }, 1s));
            const auto audio = std::string{"audio "} + kMediaTail;
            EXPECT_EQ(std::exchange(caller.events, {}), (Texts{"up", audio, "data 010203", "down 0 bye"}));
            EXPECT_EQ(std::exchange(callee.events, {}), (Texts{"up", audio, "data 010203", "down 3 bye"}));
        }
    }
}

TEST_F(Call, NewCarriesItsElementsInOrder) {
    const auto front =
        "0b020002"
        "090400000020"
        "080400000b64"
        "350401020304"
        "060175"
        "370164" +
        TextElementHex(44, kKey);
    const std::string back =
        "040163"
        "340102"
        "2902803e"
        "1d06a00014000100";

    const auto call = node.Dial(To(peer.Port()));
    const auto sent = Settle();
    ASSERT_EQ(Tails(sent), Texts{"0601" + front + back});
    const auto header = FullFrameHeader::Read(sent[0]).value();
    EXPECT_EQ(header, (FullFrameHeader{call->localCallNumber, 0, false, header.timestamp, 1, 1, FrameKind::New}));

    // The authentication key is held to a call's text, however long it comes.
    auto parameters = To(peer.Port());
    parameters.description.authKey = std::string(256, 'k');
    ASSERT_TRUE(node.Dial(parameters, ProcessorType::Matrix));
    EXPECT_EQ(Tails(Settle()), Texts{"0601010131" + front + TextElementHex(45, std::string(79, 'k')) + back});
}

TEST_F(Call, AnUnusableKeyOrHostFailsAndSendsNothing) {
    auto badKey = To(peer.Port(), true);
    badKey.description.encryptKey = "not a key";
    auto noHost = To(peer.Port());
    noHost.host = "";
    for (const auto& parameters : {badKey, noHost}) EXPECT_FALSE(node.Dial(parameters));
    EXPECT_TRUE(Settle().empty());
}

TEST_F(Call, AnIncomingCallIsAcceptedOnceAndMayBeAnsweredLater) {
    node.answer = eIVPAnswerCallResponse::Pending;
    const auto request = Frame(FrameKind::New, 0, NewElementsHex(kKey, std::string(100, 'n')));
    const auto offer = Exchange(request);
    ASSERT_EQ(Tails(offer), (Texts{"0607090400000040290280bb1d06600030001400", "0403"}));
    EXPECT_EQ(node.newest->details.username, std::string(79, 'n'));
    EXPECT_TRUE(Exchange(request).empty());
    EXPECT_EQ(node.CallCount(), 1U);
    for (const auto& frame : offer) Exchange(AckOf(frame));
    EXPECT_EQ(node.newest->state, CallState::RINGING);

    ivp_processor_answer_call(*node.newest, eIVPAnswerCallResponse::AnswerNow);
    const auto answer = Settle();
    ASSERT_EQ(Tails(answer), Texts{"0404"});
    EXPECT_TRUE(node.events.empty());
    Exchange(AckOf(answer[0]));
    EXPECT_EQ(node.events, Texts{"up"});
    time.RunFor(5s);
    EXPECT_TRUE(peer.Take().empty());
}

TEST_F(Call, ARefusalNamesItsReasonAndFreesTheSlot) {
    node.answer = eIVPAnswerCallResponse::Deny;
    const struct {
        const char *override, *text, *cause;
    } cases[] = {{"090400000001", "No matching codec", "2a013a"},
                 {"1d06600030000000", "framesPerPacket IE cannot be 0.", "2a013a"},
                 {"", "Call Denied", "2a0110"}};
    for (const auto& refusal : cases) {
        const auto sent = Tails(Exchange(Frame(FrameKind::New, 0, NewElementsHex(kKey) + refusal.override)));
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), "0605" + TextElementHex(22, refusal.text) + refusal.cause);
        EXPECT_EQ(node.CallCount(), 0U);
    }
    EXPECT_EQ(node.events, Texts{"down 14 Call Denied"});
}

TEST_F(Call, ThePeersCauseBecomesTheEndReason) {
    const struct {
        FrameKind kind;
        const char *body, *event;
    } cases[] = {{FrameKind::Hangup, "160178 2a013a", "down 12 x"},
                 {FrameKind::Reject, "2a012b", "down 14 "},
                 {FrameKind::Hangup, "2a0110", "down 3 "},
                 {FrameKind::Hangup, "", "down 3 "}};
    for (const auto& end : cases) {
        const auto call = Establish();
        EXPECT_EQ(Tails(Exchange(Frame(end.kind, call->localCallNumber, end.body))), Texts{"0604"});
        EXPECT_EQ(std::exchange(node.events, {}), Texts{end.event});
        EXPECT_EQ(node.CallCount(), 0U);
    }
}

/// The layer above while it still holds a call that has ended.
struct HoldingListener final : CallListener {
    void OnCallEstablished() override {}
    void OnCallCleared() override { ++clears; }
    void OnCallData(const ivp_frame_& /*frame*/) override {}
    void OnCallAudio(FramePtr /*frame*/) override {}
    int clears = 0;
};

TEST_F(Call, AnEndBeforeTheAnswerKeepsItsReasonPastTheNoAnswerDeadline) {
    const struct {
        FrameKind kind;
        const char* body;
        int error;
        const char* text;
    } cases[] = {{FrameKind::Reject, "160178 2a013a", 12, "x"},
                 {FrameKind::Hangup, "2a012b", 14, ""},
                 {FrameKind::Hangup, "", 3, ""}};
    for (const auto& end : cases) {
        const auto call = node.Dial(To(peer.Port()));
        HoldingListener holder;
        call->listener = &holder;
        Settle();
        Exchange(Frame(end.kind, call->localCallNumber, end.body));
        time.RunFor(61s);
        EXPECT_EQ(call->state, CallState::TERMINATING);
        EXPECT_EQ(call->error, end.error);
        EXPECT_EQ(call->details.error_string, end.text);
        EXPECT_EQ(holder.clears, 1);

        call->listener = nullptr;
        call->ap_terminating = true;
        ivp_processor_wake(*call);
        Settle();
    }
}

TEST_F(Call, RepliesMirrorTheirFrameAndDataGetsNone) {
    const auto number = Establish()->localCallNumber;
    for (const auto& [request, reply] : {std::pair{FrameKind::Ping, FrameKind::Pong},
                                         {FrameKind::LagRequest, FrameKind::LagReply},
                                         {FrameKind::Pong, FrameKind::Ack},
                                         {FrameKind::LagReply, FrameKind::Ack}}) {
        const auto sent = Exchange(FullFrameBytes({kPeerCall, number, true, 0xCAFE, 77, 88, request}));
        ASSERT_EQ(sent.size(), 1U);
        EXPECT_EQ(FullFrameHeader::Read(sent[0]), (FullFrameHeader{number, kPeerCall, false, 0xCAFE, 88, 2, reply}));
        EXPECT_EQ(CountFrames().held, reply == FrameKind::Ack ? 0U : 1U);
        Exchange(AckOf(sent[0]));
    }
    EXPECT_TRUE(Exchange(Frame(FrameKind::Data, number, "ff")).empty());
    EXPECT_TRUE(Exchange(Frame(static_cast<FrameKind>(0x0702), number, "ee")).empty());
    EXPECT_EQ(node.events, Texts{"data ff"});
}

TEST_F(Call, OnlyItsOwnAcknowledgementEndsAHangUp) {
    const auto call = Establish();
    ivp_processor_hangup(*call, "lost", CallEndReason_NetworkTimeout);
    ivp_processor_hangup(*call, "again", 0);
    const auto sent = Settle();
    ASSERT_EQ(Tails(sent), Texts{"0605" + TextElementHex(22, "lost") + "2a0103"});
    Exchange(Frame(FrameKind::Ack, call->localCallNumber));
    EXPECT_EQ(call->state, CallState::HANGING_UP);
    Exchange(AckOf(sent[0]));
    EXPECT_EQ(node.CallCount(), 0U);
    EXPECT_EQ(call->error, CallEndReason_NetworkTimeout);
}

TEST_F(Call, DataThatCannotBeSentIsReported) {
    for (const auto& [encrypted, longest] : {std::pair{false, 5874U}, {true, 5846U}}) {
        const auto call = Establish(encrypted);
        EXPECT_FALSE(ivp_processor_transmit_data(*call, ByteVector(longest + 1)));
        EXPECT_TRUE(ivp_processor_transmit_data(*call, ByteVector(longest)));
        time.RunFor(3s);
        EXPECT_EQ(peer.Take().size(), 1U);
    }
}

TEST_F(Call, OnlyTheFirstOfARunOfFailedMediaSendsIsLogged) {
    const auto call = Establish();
    LogCapture log{2};
    for (int run = 0; run < 2; ++run) {
        ivp_config_transmitter(node.endpoint->transmitter, SharedSocket::kDetached);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(ivp_processor_transmit_media(*call, MediaFrame(*call)));
        ivp_config_transmitter(node.endpoint->transmitter, node.socket.GetDescriptor());
        EXPECT_TRUE(ivp_processor_transmit_media(*call, MediaFrame(*call)));
    }
    EXPECT_EQ(log.Count("Transmit Failed, res = "), 2);
    EXPECT_EQ(Settle().size(), 2U);
}

TEST_F(Call, EncipheredMediaKeepsItsHeaderClearButOnAMatrixCall) {
    for (const auto& [type, clear] : {std::pair{ProcessorType::Ordinary, 17U}, {ProcessorType::Matrix, 2U}}) {
        const auto call = Establish(true, type);
        ivp_processor_transmit_media(*call, MediaFrame(*call));
        auto sent = Settle();
        ASSERT_EQ(sent.size(), 1U);
        ByteVector plain(kFrameCapacity);
        plain.resize(FrameCipher::Create(kKey)->Decrypt(sent[0], clear, plain));
        ASSERT_EQ(plain.size(), 20U);
        EXPECT_EQ(std::exchange(plain[10], 0), type == ProcessorType::Matrix ? 0 : 0x80);
        EXPECT_EQ(Hex(ByteSpan{plain}.subspan(2)), kMediaTail);

        ByteWriter{sent[0]}.U16Be(kPeerCall);
        Exchange(sent[0]);
        EXPECT_EQ(std::exchange(node.events, {}), Texts{std::string{"audio "} + kMediaTail});
    }
}

TEST_F(Call, TimestampsNeverStepBack) {
    const auto call = Establish();
    const auto ahead = *call->lastTimestamp + 3'600'000;
    call->lastTimestamp = ahead;
    EXPECT_EQ(ivp_process_get_timestamp(*call), ahead + 1);
    EXPECT_EQ(ivp_process_get_timestamp(*call), ahead + 2);
}

TEST_F(Call, NumbersRunOutOnlyWhileEverySlotIsTaken) {
    std::vector<CallPtr> calls;
    while (auto call = new_ivp_processor(node.endpoint, 0)) calls.push_back(call);
    EXPECT_EQ(calls.size(), 9999U);
    const auto number = calls[500]->localCallNumber;
    EXPECT_FALSE(new_ivp_processor(node.endpoint, number));
    EXPECT_FALSE(new_ivp_processor(node.endpoint, 10000));
    destroy_ivp_processor(*calls[500]);
    EXPECT_EQ(node.endpoint->calls.reserve_nextAvailableCallNumber(), number);
    for (const auto& call : calls) destroy_ivp_processor(*call);
}

TEST_F(Call, ABusyCallGetsItsShareOfACycleAndAnIdleOneSleeps) {
    const auto call = Establish();
    for (int i = 0; i < 10; ++i) peer.Send(node.Port(), Frame(FrameKind::Data, call->localCallNumber));
    for (const int handled : {4, 8, 10}) {
        time.Step();
        EXPECT_EQ(node.payloads, handled);
        EXPECT_EQ(call->action->IsDisabled(), handled == 10);
    }
}

TEST_F(Call, SteadyTrafficAllocatesNothing) {
    Node other;
    const auto call = node.Dial(To(other.Port(), true));
    ASSERT_TRUE(time.RunUntil([&] { return !other.events.empty(); }));
    other.recording = false;
    const auto data = FromHex("0102030405");
    const auto traffic = [&] {
        for (int i = 0; i < 200; ++i) {
            ivp_processor_transmit_media(*call, MediaFrame(*call));
            ivp_processor_transmit_data(*call, data);
            time.Step();
        }
    };
    traffic();
    const AllocationCounter allocations;
    traffic();
    EXPECT_EQ(allocations.Count(), 0U);
    EXPECT_TRUE(time.RunUntil([&] { return other.payloads == 800; }));
}

class SilentPeer : public EndpointTest {
protected:
    /// Runs until no call is left. Checks that the first frame is repeated after the given pauses, then every 2 s,
    /// `repeats` times in all. Returns the other frames.
    Texts ExpectSchedule(std::vector<std::chrono::milliseconds> pauses, std::size_t repeats) {
        pauses.resize(repeats, 2000ms);
        ByteVector first;
        Texts others;
        std::vector<std::chrono::milliseconds> seen;
        auto last = SteadyClock::now();
        EXPECT_TRUE(time.RunUntil([&] {
            for (auto& frame : peer.Take()) {
                if (first.empty()) {
                    first = frame;
                    first[2] |= 0x80;
                } else if (frame == first) {
                    // A deadline is acted on in the first cycle after it.
                    seen.push_back(std::chrono::round<std::chrono::milliseconds>(SteadyClock::now() - last) - 1ms);
                } else {
                    others.push_back(Tails({frame})[0]);
                    continue;
                }
                last = SteadyClock::now();
            }
            return node.endpoint->calls.get_processor_at(node.newest->localCallNumber) == nullptr;
        }));
        EXPECT_EQ(seen, pauses);
        return others;
    }

    const Texts networkTimeout{"0605" + TextElementHex(22, "Network Timeout") + "2a0110"};
};

TEST_F(SilentPeer, SeesTwentyRetransmissionsAndOneHangUp) {
    const auto start = SteadyClock::now();
    node.Dial(To(peer.Port()));
    EXPECT_EQ(ExpectSchedule({}, 20), networkTimeout);
    EXPECT_NEAR((SteadyClock::now() - start) / 1ms, 42'025, 25);
    EXPECT_EQ(node.events, Texts{"down 0 Network Timeout"});
}

TEST_F(SilentPeer, OfAMatrixCallSeesHastierOnesUntilNoAnswer) {
    const auto start = SteadyClock::now();
    node.Dial(To(peer.Port()), ProcessorType::Matrix);
    EXPECT_EQ(ExpectSchedule({400ms, 800ms}, 6), Texts{});
    EXPECT_NEAR((SteadyClock::now() - start) / 1ms, 10'010, 10);
    EXPECT_EQ(node.events, Texts{"down 5 No Answer"});
}

TEST_F(SilentPeer, LeavesAHangUpToTimeOut) {
    ivp_processor_hangup(*Establish(), "bye", 0);
    EXPECT_EQ(ExpectSchedule({}, 20), Texts{});
}

TEST_F(SilentPeer, HearsWhichFrameRanOutOfRetransmissions) {
    const auto hangUp = [](const CallPtr& call) { ivp_processor_hangup(*call, "bye", 0); };
    const struct {
        std::function<CallPtr()> place;
        const char* line;
        const char* event;
    } cases[] = {
        {[&] { return node.Dial(To(peer.Port())); },
         "L004 MODULE:IVPproc ivp_processor_on_retransmit_timeout() Network Timeout, hanging up!! frameType=6, "
         "subclass=1",
         "down 0 Network Timeout"},
        {[&] {
             auto call = Establish();
             hangUp(call);
             return call;
         },
         "L010 MODULE:IVPproc Retransmission Timeout (TERMINATING) callno = ", "down 0 bye"},
        // The PONG is still unacknowledged when the call is hung up, and runs out first.
        {[&] {
             auto call = Establish();
             Exchange(Frame(FrameKind::Ping, call->localCallNumber));
             hangUp(call);
             return call;
         },
         "L004 MODULE:IVPproc ivp_processor_on_retransmit_timeout() Network Timeout, hanging up!! frameType=6, "
         "subclass=3",
         "down 0 bye"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        const LogCapture log;
        const auto call = test.place();
        ASSERT_TRUE(
            time.RunUntil([&] { return node.endpoint->calls.get_processor_at(call->localCallNumber) == nullptr; }));
        EXPECT_EQ(log.Count("Timeout"), 1) << log.Text();
        EXPECT_EQ(log.Count(test.line), 1) << log.Text();
        EXPECT_EQ(std::exchange(node.events, {}), Texts{test.event});
        peer.Take();
    }
}

TEST_F(SilentPeer, ThatAcceptsButNeverAnswersIsGivenAMinute) {
    const auto start = SteadyClock::now();
    const auto call = node.Dial(To(peer.Port()));
    time.RunFor(5s);
    Exchange(Frame(FrameKind::Accept, call->localCallNumber));
    ASSERT_TRUE(time.RunUntil([&] { return !node.events.empty(); }));
    EXPECT_NEAR((SteadyClock::now() - start) / 1ms, 60'005, 5);
    EXPECT_EQ(node.events, Texts{"down 5 No Answer"});
}

TEST_F(SilentPeer, GetsAFrameWhoseFirstSendingFailed) {
    ivp_config_transmitter(node.endpoint->transmitter, SharedSocket::kDetached);
    node.Dial(To(peer.Port()));
    EXPECT_TRUE(Settle().empty());
    ivp_config_transmitter(node.endpoint->transmitter, node.socket.GetDescriptor());
    time.RunFor(2s);
    EXPECT_EQ(peer.Take().size(), 1U);
}

}  // namespace
