// Who gets into a call, and what strangers and broken peers can do to an endpoint.
#include <functional>
#include <random>
#include <regex>

#include "endpoint_fixture.h"
#include "foundation/logging/log_throttle.h"
#include "ivp/call/authentication.h"
#include "ivp/call/routing.h"
#include "support/log_capture.h"

using namespace std::chrono_literals;

namespace {

/// All but the levels that trace each frame.
constexpr unsigned kEveryLevelButTraces = 0x1F;

// Tests send a NEW from a wire peer and judge the node by what comes back. A known key admits the
// call. An unknown one leaves the frame parked and an entry in `node.keyRequests`, which `Provide`
// answers later.
class Admission : public EndpointTest {
protected:
    // Without `authKey` the element is left out, which is not the same as sending it empty.
    // Enciphered with the default key, `New("")` is admitted but `New(kKey, "")` is parked, since
    // an empty authentication key fits no key.
    static ByteVector New(const std::string& key, const std::optional<std::string>& authKey = {}) {
        return Frame(FrameKind::New, 0, NewElementsHex(key) + (authKey ? TextElementHex(45, *authKey) : ""));
    }

    // Answers the oldest request in `node.keyRequests` with one key and returns the replies that
    // follow. There must be a request, or `at(0)` throws. The request stays in the list, so a test
    // can answer the same one again with another key.
    std::vector<ByteVector> Provide(const std::string& key) {
        ivp_processor_process_decryption_validation(*node.endpoint, node.keyRequests.at(0), {key});
        return Settle();
    }
};

TEST_F(Admission, NeedsAKnownKeyAndLogsNone) {
    // An authentication key of 80 bytes or more counts as none.
    const std::string longKey(80, 's');
    // The empty key and the long one are in the list on purpose: `New("")` and `New(longKey)` are
    // still dropped, so neither entry may ever count as a match.
    node.keys = {"", longKey, kKey};
    enum Outcome { Admitted, Parked, Dropped };
    // The length limit shows in two clear cases that both name the known `kKey`. With an
    // authentication key of 80 bytes, which counts as none, `kKey` admits the frame; with 79 bytes
    // the authentication key decides, fits nothing, and the frame is parked.
    const std::pair<ByteVector, Outcome> cases[] = {
        {New(kKey), Admitted},
        {New(kKey, ""), Admitted},
        {New(kKey, longKey), Admitted},
        {New(kOtherKey, longKey), Parked},
        {New(kKey, longKey.substr(0, 79)), Parked},
        {New(kOtherKey), Parked},
        {New(""), Dropped},
        {New(longKey), Dropped},
        {Frame(FrameKind::Ping, 0, NewElementsHex(kKey)), Dropped},
        {Enciphered(New("")), Admitted},
        {Enciphered(New(kKey, longKey)), Admitted},
        {Enciphered(New(kKey, std::string(80, 'x'))), Admitted},
        {Enciphered(New(kKey, "")), Parked},
        {Enciphered(New(kKey), kOtherKey), Parked},
    };
    LogCapture log;
    // Every caller lives until the end of the test, so no later case can reuse the address of an
    // earlier one and be taken for its call.
    std::vector<std::unique_ptr<WirePeer>> callers;
    for (const auto& [request, outcome] : cases) {
        SCOPED_TRACE(callers.size());
        node.keyRequests.clear();
        auto& caller = *callers.emplace_back(std::make_unique<WirePeer>());
        caller.Send(node.Port(), request);
        Settle();
        const auto replies = caller.Take();
        EXPECT_EQ(replies.size(), outcome == Admitted ? 3U : 0U);
        EXPECT_EQ(node.keyRequests.size(), outcome == Parked ? 1U : 0U);
        // A clear frame repeats its source number in its header and an enciphered one lacks that
        // copy, so this checks that the answer is enciphered exactly when the request was.
        for (const auto& reply : replies) EXPECT_EQ(HasSourceCopy(reply), HasSourceCopy(request));
    }
    // The run of eight letters is a piece of `longKey`, so even a shortened key in the log would
    // be found.
    for (const char* secret : {kKey, kOtherKey, "ssssssss"}) EXPECT_FALSE(log.Contains(secret));
}

TEST_F(Admission, AClearNewCannotRideOnAFrameThatPassedTheKeyCheck) {
    // Without any key, one random frame in 65536 passes as this one does.
    peer.Send(node.Port(), Enciphered(Frame(FrameKind{0x1234}, 0)));
    // This comes from the same peer as the frame before it, so whatever that frame left behind
    // must not vouch for a NEW with an unknown key.
    EXPECT_TRUE(Exchange(New(kOtherKey)).empty());
    EXPECT_EQ(node.newest, nullptr);
    EXPECT_EQ(node.CallCount(), 0U);
}

TEST_F(Admission, AKeyThatComesLaterLetsTheParkedFramesIn) {
    // What has to be provided differs: the key that a clear NEW names, the key that the frame is
    // enciphered with, or the authentication key inside, even though the cipher key of that third
    // frame is known.
    const std::pair<ByteVector, std::string> cases[] = {{New(kOtherKey), kOtherKey},
                                                        {Enciphered(New(kOtherKey), kOtherKey), kOtherKey},
                                                        {Enciphered(New(kKey, "ticket")), "ticket"}};
    for (const auto& [request, key] : cases) {
        node.keyRequests.clear();
        // The NEW is sent three times, as by a caller that repeats itself, yet the right key must
        // bring the three replies of a single admission and not nine.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Exchange(request).empty());
        // A key that does not fit must leave the frame parked, because the next line answers the
        // same request with the right one.
        EXPECT_TRUE(Provide("ffffffffffffffffffffffffffffffff").empty());
        const auto replies = Provide(key);
        ASSERT_EQ(replies.size(), 3U);
        EXPECT_EQ(HasSourceCopy(replies[0]), HasSourceCopy(request));
        Exchange(Frame(FrameKind::Hangup, node.newest->localCallNumber));
    }
}

TEST_F(Admission, AParkedFrameWithoutAKeyTokenFailsWithItsOwnLine) {
    // It deciphers, but its empty authentication key fits no key, and it offers no other.
    EXPECT_TRUE(Exchange(Enciphered(New("", ""))).empty());
    // Capture begins after the frame is parked, so the count covers just the lines that the
    // provided key causes.
    const LogCapture log;
    EXPECT_TRUE(Provide(kKey).empty());
    EXPECT_EQ(log.Count("L020 MODULE:IVPproc ivp_processor_process_decryption_validation() authentication failed, "
                        "parked frame does NOT contain key token element"),
              1)
        << log.Text();
    EXPECT_FALSE(log.Contains("NO matching key")) << log.Text();
}

TEST_F(Admission, KeysThatComeAfterTheCallWasAdmittedLeaveItsKeyAlone) {
    node.keys = {};
    const auto request = Enciphered(New(kKey));
    EXPECT_TRUE(Exchange(request).empty());
    node.keys = {kKey};
    // The repeated NEW gets in by the node's own keys, while the request for keys made by the
    // first one is still unanswered.
    ASSERT_EQ(Exchange(request).size(), 3U);

    // The answer to the request for keys that the first NEW made, and a frame that it still holds.
    EXPECT_TRUE(Provide(kOtherKey).empty());
    const auto call = node.newest;
    EXPECT_EQ(call->details.encryptKey, kKey);
    const auto replies = Exchange(Enciphered(Frame(FrameKind::Ping, call->localCallNumber)));
    ASSERT_EQ(replies.size(), 1U);
    // The ping was enciphered with `kKey` and so is its reply, so the late answer has neither
    // replaced the key nor turned encryption off.
    EXPECT_FALSE(HasSourceCopy(replies[0]));
}

TEST_F(Admission, ParkedFramesGoWhenDeniedOrAfterTwentySeconds) {
    Exchange(New(kOtherKey));
    ivp_processor_deny_keys(*node.endpoint, node.keyRequests.at(0));
    // Once denied, the parked frame is gone, and even the right key finds nothing to let in.
    EXPECT_TRUE(Provide(kOtherKey).empty());

    Exchange(New(kOtherKey));
    // The two runs add up to twenty seconds: the frame must still be held 100 ms before the limit
    // and be gone at it.
    time.RunFor(19'900ms);
    EXPECT_EQ(CountFrames().held, 1U);
    time.RunFor(100ms);
    EXPECT_EQ(node.CallCount(), 0U);
    EXPECT_TRUE(Provide(kOtherKey).empty());
}

TEST_F(Admission, AStrangerCannotSpeakOnACall) {
    const auto call = Establish(true);
    WirePeer stranger;
    // Each frame has one thing wrong. The stranger has the right call numbers but another address,
    // in clear or enciphered with the right key; the peer has the right address but 8 as its
    // source call number.
    for (const auto kind : {FrameKind::Hangup, FrameKind::Data}) {
        const auto frame = Frame(kind, call->localCallNumber);
        stranger.Send(node.Port(), frame);
        stranger.Send(node.Port(), Enciphered(frame));
        peer.Send(node.Port(), FullFrameBytes({.source = 8, .destination = call->localCallNumber, .kind = kind}));
    }
    EXPECT_TRUE(Settle().empty());
    EXPECT_TRUE(node.events.empty());

    // The peer itself may, even in clear.
    Exchange(Frame(FrameKind::Hangup, call->localCallNumber));
    EXPECT_EQ(node.events, Texts{"down 3 "});
}

TEST_F(Admission, TheFirstSoundAnswerNamesThePeerWhereverItComesFrom) {
    const auto call = node.Dial(To(peer.Port(), true));
    Settle();
    WirePeer forger;
    WirePeer server;
    const auto forged = FullFrameBytes({.source = 99, .destination = call->localCallNumber, .kind = FrameKind::Hangup});
    // The order matters: a forgery under the wrong key arrives before the real answer and a clear
    // one after it. Neither may end the call, nor may the first bind it to the forger.
    forger.Send(node.Port(), Enciphered(forged, kOtherKey));
    server.Send(node.Port(), Enciphered(Frame(FrameKind::Answer, call->localCallNumber)));
    forger.Send(node.Port(), forged);
    Settle();
    EXPECT_EQ(node.events, Texts{"up"});
    EXPECT_EQ(call->token, 0x0100007F00000000U | ConnectionToken{server.Port()} << 16 | kPeerCall);
    EXPECT_EQ(call->remoteCallNumber, kPeerCall);
}

TEST_F(Admission, BeforeItsFirstAnswerAnEncipheredCallHearsClearFramesOnlyToItsEnd) {
    const auto call = node.Dial(To(peer.Port(), true));
    Settle();
    WirePeer stranger;
    for (const auto kind : {FrameKind::Accept, FrameKind::Ringing, FrameKind::Answer, FrameKind::Ping,
                            FrameKind::Hangup, FrameKind::Reject}) {
        stranger.Send(node.Port(), FullFrameBytes({.source = 99, .destination = call->localCallNumber, .kind = kind}));
    }
    // From the address that the call was placed to, only an end is heeded before the call is answered.
    peer.Send(node.Port(), Frame(FrameKind::Answer, call->localCallNumber));
    EXPECT_TRUE(Settle().empty());
    EXPECT_TRUE(stranger.Take().empty());
    EXPECT_TRUE(node.events.empty());
    // Zero in both fields means that the call is still bound to no peer, so none of the clear
    // frames has claimed it.
    EXPECT_EQ(call->token, 0U);
    EXPECT_EQ(call->remoteCallNumber, 0);

    ASSERT_EQ(Tails(Exchange(Enciphered(Frame(FrameKind::Accept, call->localCallNumber)))).size(), 1U);
    // An enciphered ACCEPT already fixes the peer's call number, but "up" is reported only after
    // the ANSWER.
    EXPECT_EQ(call->remoteCallNumber, kPeerCall);
    Exchange(Enciphered(Frame(FrameKind::Answer, call->localCallNumber)));
    EXPECT_EQ(std::exchange(node.events, {}), Texts{"up"});
    // Once it has answered, the peer may speak in clear.
    Exchange(Frame(FrameKind::Hangup, call->localCallNumber));
    EXPECT_EQ(node.events, Texts{"down 3 "});
}

TEST_F(Admission, AnEncipheredCallCanBeRefusedInClearByItsServer) {
    for (const auto kind : {FrameKind::Reject, FrameKind::Hangup}) {
        const auto call = node.Dial(To(peer.Port(), true));
        Settle();
        // The source 3 is new to the call, which no answer has yet bound to a number. In the
        // payload 2a is the element, 01 its length and 2b its value.
        const auto refusal =
            FullFrameBytes({.source = 3, .destination = call->localCallNumber, .kind = kind}, "2a012b");
        EXPECT_EQ(Exchange(refusal).size(), 1U);
        EXPECT_EQ(std::exchange(node.events, {}), Texts{"down 14 "});
        time.RunFor(1s);
        EXPECT_EQ(node.CallCount(), 0U);
    }
}

TEST_F(Admission, ARestartedPeersTokenBelongsToItsNewCall) {
    const auto media = FromHex("0007 000000000000000000000000000000");
    for (const bool encrypted : {false, true}) {
        const auto old = Establish(encrypted);
        ivp_processor_hangup(*old, "bye", 0);
        Settle();
        ASSERT_EQ(Exchange(encrypted ? Enciphered(New(kKey)) : New(kKey)).size(), 3U);
        // Address and call number are the same as before, so the old call, hung up but not yet
        // gone, and the new one share a token.
        EXPECT_EQ(node.newest->token, old->token);

        // The old call goes after the new one has taken over the token. If its removal dropped the
        // token's entry without checking whose it is, the media below would reach no call.
        ivp_processor_terminate(*old);
        Settle();
        ASSERT_FALSE(old->linked);
        node.payloads = 0;
        Exchange(media);
        EXPECT_EQ(node.payloads, 1);
        node.events.clear();
    }
}

TEST_F(Admission, MalformedDatagramsAreDropped) {
    const auto call = Establish(true, ProcessorType::Matrix);
    const auto data = Frame(FrameKind::Data, call->localCallNumber);
    Exchange(Enciphered(data));  // Leaves a sound header behind in the pool's buffers.
    node.events.clear();
    // This is 16 bytes, one short of the 17-byte media datagram that counts as a payload in the
    // test above.
    const auto media = FromHex("0007 0000000000000000000000000000");
    const ByteVector cases[] = {
        {},
        FromHex("800700"),
        ByteVector(data.begin(), data.end() - 1),
        FullFrameBytes({.source = 0, .kind = FrameKind::New}, NewElementsHex(kKey)),
        Frame(FrameKind::New, 12000, NewElementsHex(kKey)),
        Enciphered(ByteSpan{data}.first(4)),
        Enciphered(ByteSpan{data}.first(13)),
        media,
        Enciphered(media, kKey, 2),
    };
    for (const auto& datagram : cases) EXPECT_TRUE(Exchange(datagram).empty()) << Hex(datagram);
    EXPECT_TRUE(node.events.empty());
    // The one call is the established one, so the NEW frames with source 0 or with a destination
    // have opened none.
    EXPECT_EQ(node.CallCount(), 1U);
}

TEST_F(Admission, ABurstOfMediaIsSpreadOutAndLosesItsOldest) {
    Establish();
    LogCapture log;
    const auto source = PeerAddress::Resolve("127.0.0.1", peer.Port()).value();
    // The frames go straight to the receiver, past the socket, so all 105 are waiting before time
    // moves. The queue keeps 100: sequences 0 to 4 are lost and the first one heard is 05.
    for (std::uint8_t sequence = 0; sequence < 105; ++sequence) {
        auto frame = new_ivp_frame();
        frame->datagram_length = ByteWriter{frame->data}.U16Be(kPeerCall).U8(sequence).Zeros(14).Size();
        ivp_receiver_handle_datagram(node.endpoint->receiver, std::move(frame), source);
    }
    time.Step();
    // One step hands on ten frames at most, so the hundred that are left take further steps, which
    // `Settle` runs.
    EXPECT_EQ(node.payloads, 10);
    Settle();
    EXPECT_EQ(node.payloads, 100);
    EXPECT_TRUE(node.events.front().starts_with("audio 05"));
    EXPECT_EQ(log.Count("Rx Audio overflow"), 1);
}

TEST_F(Admission, StraysCannotKeepACallsMediaWaiting) {
    Establish();
    WirePeer flooder;
    ByteVector media(kMediaHeaderSize);
    ByteWriter{media}.U16Be(kPeerCall);
    // Forty strays are queued ahead of the one real frame: single bytes, and media with the peer's
    // call number but from another address. A single step must get past them all.
    for (int i = 0; i < 20; ++i) {
        flooder.Send(node.Port(), FromHex("01"));
        flooder.Send(node.Port(), media);
    }
    peer.Send(node.Port(), media);
    time.Step();
    EXPECT_EQ(node.payloads, 1);
}

TEST_F(Admission, AFloodOfStraysIsBoundedAndCallsStillConnect) {
    // The fixed seed makes each run send the same flood.
    std::mt19937 random{1};
    WirePeer flooder;
    const auto flood = [&](int cycles) {
        for (int cycle = 0; cycle < cycles; ++cycle) {
            for (int i = 0; i < 45; ++i) {
                auto stray = i % 3 == 0 ? New(kOtherKey) : Frame(FrameKind::Ping, 0, std::string(44, '0'));
                // A few senders insist; most are new. A lone first word makes a frame look enciphered.
                const std::uint16_t source = 0x8001 + random() % (i % 5 == 0 ? 3 : 30000);
                // Overwrites the source, the destination and the copy of the source. Frames with
                // an even `i` keep the copy and read as clear; the others get 0 there. The
                // greatest source is 0x8001 + 29999 = 62768, which still fits in 16 bits.
                ByteWriter{stray}.U16Be(source).U16Be(0).U16Be(i % 2 == 0 ? source : 0);
                flooder.Send(node.Port(), stray);
            }
            time.Step();
            // The one on top leaves room for the real call that `other` places during the second
            // flood.
            ASSERT_LE(node.CallCount(), kMaxProvisionalCalls + 1);
            ASSERT_LE(CountFrames().held, kMaxProvisionalCalls * 3);
        }
    };
    flood(300);
    Node other;
    other.Dial(To(node.Port(), true));
    flood(30);
    EXPECT_EQ(node.events, Texts{"up"});
    EXPECT_TRUE(flooder.Take().empty());
    // Long enough for what the strays left behind to expire, so that the real call alone remains.
    time.RunFor(31s);
    EXPECT_EQ(node.CallCount(), 1U);
}

TEST_F(Admission, AFloodOfBrokenDatagramsWritesAFewLinesAndTheCallGoesOn) {
    const auto call = Establish();
    const auto tiny = [](int sent) { return ByteVector(1 + sent % 3, 0x80); };
    // From many senders, so that each is new.
    const auto fromMany = [](ByteVector frame) {
        // The lambda owns its copy of the frame and rewrites the source in it, and the copy of the
        // source at byte 4, which must agree for the frame to stay clear. Sources run from 0x8001
        // to 0xA70F, and the 10,000th datagram starts over at 0x8001.
        return [frame](int sent) mutable {
            const std::uint16_t source = 0x8000 | (1 + sent % 9999);
            ByteWriter{frame}.U16Be(source);
            ByteWriter{MutableByteSpan{frame}.subspan(4)}.U16Be(source);
            return frame;
        };
    };
    // In the last frame 2d is element 45 and 50 announces 80 bytes, of which none follow.
    const struct {
        std::function<ByteVector(int)> datagram;
        const char* line;
    } floods[] = {
        {tiny, "received less than 4 bytes"},
        {fromMany(Frame(FrameKind::Ping, 12000)), "BAD FRAME"},
        {fromMany(Frame(FrameKind::New, 0, "2d50")), "Information element length exceeds message size"},
    };
    WirePeer flooder;
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.line);
        LogCapture log{kEveryLevelButTraces};
        for (int sent = 0; sent < 10'000; ++sent) {
            flooder.Send(node.Port(), flood.datagram(sent));
            if (sent % 50 == 49) time.Step();
        }
        Settle();
        EXPECT_EQ(log.Count(flood.line), 1);
        // A stranger's call is made and its first timer raises the list's high-water mark.
        EXPECT_LE(log.Count("\n") - log.Count("Timers tidemark"), 2) << log.Text();

        // Within the period further lines of the kind are held back and counted. Once it has
        // passed, the next broken datagram writes a line again, with that count.
        time.RunFor(LogThrottle::kPeriod);
        // The first line may have counted what the tests before left uncounted.
        log.Clear();
        flooder.Send(node.Port(), flood.datagram(0));
        Settle();
        const std::regex counted{std::string{flood.line} + ".* \\((\\d+) times since the last such line\\)"};
        std::smatch count;
        const auto text = log.Text();
        ASSERT_TRUE(std::regex_search(text, count, counted)) << text;
        // If the first datagram wrote the line, 9,999 were held back, and the one just sent makes
        // 10,000.
        EXPECT_GE(std::stoi(count[1]), 10'000);
    }
    EXPECT_TRUE(Exchange(Frame(FrameKind::Data, call->localCallNumber, "ff")).empty());
    EXPECT_EQ(node.events, Texts{"data ff"});
}

TEST_F(Admission, ThePeerItselfCannotPileUpFrames) {
    const auto ping = Frame(FrameKind::Ping, Establish()->localCallNumber);
    for (int cycle = 0; cycle < 100; ++cycle) {
        for (int i = 0; i < 50; ++i) peer.Send(node.Port(), ping);
        time.Step();
    }
    // The 5,000 pings come at 50 a step, and the count is taken without settling first, while a
    // backlog may still be held. The frames in use must stay near the limit of the queue instead
    // of growing with what was sent.
    EXPECT_LE(CountFrames().held, kMaxQueuedFrames + 70);
}

}  // namespace
