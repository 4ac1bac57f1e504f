/*
 * Runs the HDLC channel against a peer played by hand, or against a second channel, in stepped
 * time. An End owns a channel, catches what it writes in `wire` and notes what it reports; tests
 * feed it hex frames, move the time and compare short descriptions of the frames sent. Reading the
 * sent frames or the events empties that list, so each expectation covers what came since the last
 * reading. Sequence numbers carry over from step to step, so the order of the steps within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datalink/hdlc/deframer.h"
#include "datalink/hdlc/hdlc_channel.h"
#include "support/hex.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"

using namespace std::chrono_literals;

namespace {

using Texts = std::vector<std::string>;

// Frames of a peer. Their FCS is not looked at.
constexpr const char* kSabme = "7e 017f 0000 7e";
constexpr const char* kUa = "7e 0373 0000 7e";

// Builds a frame with a three-octet header. The shift keeps nr clear of the lowest bit, which is
// P/F: nr 40 gives 0x50.
std::string Numbered(int address, int control, int nr, const std::string& information = "") {
    const ByteVector header{std::uint8_t(address), std::uint8_t(control), std::uint8_t(nr << 1)};
    return "7e" + Hex(header) + information + "0000 7e";
}
// The shift leaves the lowest control bit 0, which marks an I-frame: I(1, 0, "bb") is 7e 010200 bb
// 0000 7e.
std::string I(int ns, int nr, const std::string& information) {
    return Numbered(1, ns << 1, nr, information);
}
std::string Ack(int nr) {
    return Numbered(3, 0x01, nr);
}

// Puts a frame in a few words: "I1 r0 bb" is I-frame 1 acknowledging up to 0, and "RR r1 P/F" a
// response with the final bit. A question mark stands for a command. U-frames are given as their
// whole image, to compare with the constants below.
std::string Describe(const CHdlcFrame& frame) {
    const std::string nr = " r" + std::to_string(frame.GetAcknowledgedSequence());
    const std::string tail = std::string{frame.GetAddressType() == CHdlcFrame::COMMAND ? "?" : ""} +
                             (frame.GetPollFinal() ? " P/F" : "") + (frame.VerifyCRC() ? "" : " bad FCS");
    if (frame.GetControlType() == CHdlcFrame::S_RR) return "RR" + nr + tail;
    if (frame.GetControlType() == 0x04) return "REJ" + nr + tail;
    if (frame.GetFrameType() == CHdlcFrame::U_FRAME) return Hex(CHdlcFrame{frame}.GetData());
    return "I" + std::to_string(frame.GetFrameSequence()) + nr + " " + Hex(frame.GetPayloadData());
}

const std::string kSentSabme = "7e017fef9d7e";
const std::string kSentUa = "7e037333647e";

/// One end of a link: it keeps what the link writes and reports.
class End : public LinkListener {
public:
    // The End must be in a shared_ptr before its channel is made, because the channel takes it as
    // its listener. The opening SABME is on the wire when this returns, before time moves.
    static std::shared_ptr<End> Open() {
        auto end = std::make_shared<End>();
        end->channel = std::make_unique<Channel>(end);
        EXPECT_TRUE(end->channel->Create() && end->channel->Open("user", "1"));
        return end;
    }

    int Send(const std::string& hex) const { return channel->Send(FromHex(hex)); }
    void Hear(const std::string& hex) const { channel->OnReceivedData(FromHex(hex)); }
    Texts Events() { return std::exchange(events, {}); }

    // Takes the wire's contents and passes them through a deframer, so stuffing is undone before
    // frames are compared.
    Texts Sent() {
        Texts frames;
        Deframer deframer{[&](const CHdlcFrame& frame) { frames.push_back(Describe(frame)); }};
        for (const auto& image : std::exchange(wire, {})) deframer.Feed(image);
        return frames;
    }

    std::unique_ptr<CHdlcChannel> channel;
    std::vector<ByteVector> wire;
    // While false, each write fails with -1 and leaves nothing on the wire.
    bool writable = true;
    Texts events;
    Texts received;
    std::function<void()> onAnyEvent = [] {};

private:
    struct Wire : CPacketizer {
        explicit Wire(End& owner) : end(owner) {}
        int Send(ByteSpan bytes) override {
            if (!end.writable) return -1;
            end.wire.emplace_back(bytes.begin(), bytes.end());
            return static_cast<int>(bytes.size());
        }
        // A plain reference is enough, as the End owns the channel that owns this packetizer.
        End& end;
    };

    struct Channel : CHdlcChannel {
        explicit Channel(const std::shared_ptr<End>& owner) : CHdlcChannel(owner), end(*owner) {}
        std::unique_ptr<CPacketizer> CreatePacketizer() override { return std::make_unique<Wire>(end); }
        End& end;
    };

    // The text is stored before the callback runs, so the event is on record even if the callback
    // destroys the channel.
    void Note(Texts& list, const std::string& text) const {
        list.push_back(text);
        onAnyEvent();
    }
    void OnConnected() override { Note(events, "up"); }
    void OnDisconnected() override { Note(events, "down"); }
    void OnConnectionTimeout() override { Note(events, "timeout"); }
    void OnKeepAliveMissed() override { Note(events, "missed"); }
    void OnKeepAliveRecovered() override { Note(events, "recovered"); }
    void OnReset() override { Note(events, "reset"); }
    void OnReceive(ByteSpan payload) override { Note(received, Hex(payload)); }
};

class HdlcLink : public testing::Test {
protected:
    // The UA is heard before time moves, and three steps are enough for the link to come up. Both
    // lists are empty afterwards, so a test starts from a link that is up and quiet.
    void BringUp() {
        end->Hear(kUa);
        time.Step(3);
        ASSERT_EQ(end->Sent(), Texts{kSentSabme});
        ASSERT_EQ(end->Events(), Texts{"up"});
    }

    /// Expects the event, and nothing before it, `after` from now.
    void ExpectEvent(const std::string& event, std::chrono::milliseconds after) {
        // The event may come up to 30 ms early or late: for 15 s, nothing may happen in the first
        // 14.97 s and it must be there by 15.03 s. Time stops at the event, so a following call
        // counts from there.
        time.RunFor(after - 30ms);
        EXPECT_EQ(end->Events(), Texts{}) << "before " << event;
        const auto seen = time.RunUntil([&] { return !end->events.empty(); }, 60ms);
        EXPECT_TRUE(seen) << event;
        EXPECT_EQ(end->Events(), Texts{event});
    }

    // Declared before the End, so that stepped time is in place when the link opens and outlives
    // it.
    SteppedScheduler time;
    std::shared_ptr<End> end = End::Open();
};

TEST_F(HdlcLink, DeliversOnceAndInOrderUnderLoss) {
    // Flag and escape octets surround the number, so each message also exercises the stuffing.
    // Side and number make each one distinct, which shows a duplicate or a swap.
    const auto message = [](int side, int n) {
        return Hex(ByteVector{0x7E, std::uint8_t(side), std::uint8_t(n >> 8), std::uint8_t(n), 0x7D, 0x5E, 0x7D});
    };
    // The short runs try many ways of losing set-up frames.
    for (unsigned seed = 0; seed < 60; ++seed) {
        // 1000 stays below the 1024 payloads a queue takes, as all are queued before time moves.
        const int count = seed == 0 ? 1000 : 3;
        const std::shared_ptr<End> ends[] = {End::Open(), End::Open()};
        Texts expected[2];
        for (const int side : {0, 1}) {
            ends[side]->channel->SetNetworkTimeout(20s);
            ends[side]->channel->SetKeepAliveTime(4s);
            for (int n = 0; n < count; ++n) {
                expected[1 - side].push_back(message(side, n));
                ASSERT_EQ(ends[side]->Send(message(side, n)), 7);
            }
        }
        std::mt19937 random{seed};
        // Plays the line in both directions, losing about one image in five. The fixed seed makes
        // a failing run repeatable. It serves as the condition of RunUntil, so images are carried
        // as time moves on.
        const auto carry = [&] {
            for (const int side : {0, 1}) {
                for (const auto& image : std::exchange(ends[side]->wire, {})) {
                    if (random() % 5 != 0) ends[1 - side]->channel->OnReceivedData(image);
                }
            }
            return std::ssize(ends[0]->received) >= count && std::ssize(ends[1]->received) >= count;
        };
        ASSERT_TRUE(time.RunUntil(carry, 30min)) << "seed " << seed;
        // The received lists never shrink, so this condition stays false and the line just goes on
        // for the full 3 s.
        EXPECT_FALSE(time.RunUntil([&] { return !carry(); }, 3s));  // Time for a duplicate to show.
        for (const int side : {0, 1}) EXPECT_EQ(ends[side]->received, expected[side]) << "seed " << seed;
    }
}

// One SABME goes out at the start and the second between 990 ms and 1290 ms. The timeout is due 4
// s after opening, so the time already run is taken off. The queued "aa" must not appear before
// the link is up.
TEST_F(HdlcLink, RepeatsItsSabmeAndTimesOutOnceWithoutAnAnswer) {
    end->Send("aa");
    time.RunFor(990ms);
    EXPECT_EQ(end->Sent(), Texts{kSentSabme});
    time.RunFor(300ms);
    EXPECT_EQ(end->Sent(), Texts{kSentSabme});
    ExpectEvent("timeout", 4s - 1290ms);
    time.RunFor(30s);
    EXPECT_EQ(end->Events(), Texts{});
}

TEST_F(HdlcLink, KeepsAliveAndGivesASilentPeerUpOnTime) {
    end->channel->SetNetworkTimeout(20s);
    end->channel->SetKeepAliveTime(4s);
    BringUp();
    time.RunFor(3950ms);
    EXPECT_EQ(end->Sent(), Texts{});
    time.RunFor(99ms);
    EXPECT_EQ(end->Sent(), Texts{"RR r0?"});
    // 4049 ms have passed since the link came up, so this falls at about 5 s: 4 s of silence and
    // one more second without an answer to the RR.
    ExpectEvent("missed", 942ms);

    time.RunFor(10s);
    EXPECT_EQ(end->Sent(), Texts(2, "RR r0?"));
    // Two answers in one go must report the recovery once.
    end->Hear(Ack(0) + Ack(0));
    EXPECT_EQ(end->Events(), Texts{"recovered"});

    end->Send("aa");
    ExpectEvent("missed", 5s);
    // Together with the 5 s above this makes the 20 s of the network timeout, counted from the
    // peer's last answer and not from the missed one.
    ExpectEvent("down", 15s);

    // The link starts over, without what it had not delivered.
    end->Sent();
    time.RunFor(500ms);
    end->Hear(kUa);
    time.RunFor(2s);
    EXPECT_EQ(end->Sent(), Texts{kSentSabme});
    EXPECT_EQ(end->Events(), Texts{"up"});
}

TEST_F(HdlcLink, NoticesADeadPeerWhenTheNetworkTimeoutIsNoLongerThanTheKeepAlive) {
    for (const auto timeout : {5s, 2s, 0s}) {
        end = End::Open();
        end->channel->SetNetworkTimeout(timeout);
        end->channel->SetKeepAliveTime(4s);
        BringUp();
        // For each of these timeouts both events must be there just after 5 s, the 4 s of the
        // keep-alive and 1 s for the answer, with "missed" first.
        time.RunFor(5050ms);
        EXPECT_EQ(end->Events(), (Texts{"missed", "down"})) << timeout.count();
    }
}

TEST_F(HdlcLink, AnswersEachKindOfFrame) {
    end->Hear(I(0, 0, "ee"));
    BringUp();  // Nothing was acknowledged before.
    // The rows build on each other. A frame out of sequence or a repeat gets a REJ with the number
    // awaited, while broken ones get no answer. The frame with "bb" takes 8 octets, so 4089 more
    // make a read of 4097, which is ignored whole, and 4088 make 4096, which is accepted. The
    // SABME resets the numbers, so frame 0 is new again after it.
    const struct {
        std::string heard;
        Texts answer;
    } steps[] = {
        {I(1, 0, "bb"), {"REJ r0"}},
        {"7e 0100 0000 7e", {}},
        {"7e 010000 aa 7d00 0000 7e", {}},
        {I(0, 0, "aa"), {"RR r1"}},
        {I(0, 0, "aa"), {"REJ r1"}},
        {"7e 010101 0000 7e", {"RR r1 P/F"}},
        {Ack(0), {}},
        {"7e 0153 0000 7e", {}},
        {I(1, 0, "bb") + std::string(2 * 4089, '0'), {}},
        {I(1, 0, "bb") + std::string(2 * 4088, '0'), {"RR r2"}},
        {"7e 016f 0000 7e", {"7e0363b2747e"}},
        {I(0, 0, ""), {"RR r1"}},
    };
    for (const auto& step : steps) {
        end->Hear(step.heard);
        EXPECT_EQ(end->Sent(), step.answer) << step.heard.substr(0, 30);
    }
    EXPECT_EQ(end->received, (Texts{"aa", "bb", ""}));
    EXPECT_EQ(end->Events(), Texts{});
}

TEST_F(HdlcLink, HoldsToItsQueueAndItsWindow) {
    // A payload of 4090 octets is too long and is refused without taking a place in the queue.
    EXPECT_EQ(end->Send(std::string(2 * 4090, '0')), -1);
    for (int n = 0; n < 1024; ++n) ASSERT_EQ(end->Send("aa"), 1);
    EXPECT_EQ(end->Send("aa"), -1);
    // Takes away the opening SABME, so that the 32 counted below are I-frames alone, numbers 0 to
    // 31.
    end->Sent();
    end->Hear(kUa);
    time.Step(100);
    EXPECT_EQ(end->Sent().size(), 32U);

    // Neither opens the window: 0 acknowledges nothing new, and 40 lies beyond the frames sent.
    end->Hear(Ack(0) + Ack(40));
    time.Step(5);
    EXPECT_EQ(end->Sent(), Texts{});
    // An I-frame acknowledges too: nr 2 frees two places, for I32 and I33.
    end->Hear(I(0, 2, "bb"));
    time.Step(5);
    EXPECT_EQ(end->Sent(), (Texts{"RR r1", "I32 r1 aa", "I33 r1 aa"}));
}

TEST_F(HdlcLink, ResendsTheOldestFrameAloneUntilAllAreAcknowledged) {
    BringUp();
    end->Send("aa");
    end->Send("bb");
    time.RunFor(990ms);
    end->Hear(I(0, 0, "ee") + Numbered(3, 0x05, 0));  // A REJ response is only an acknowledgement.
    EXPECT_EQ(end->Sent(), (Texts{"I0 r0 aa", "I1 r0 bb", "RR r1"}));
    time.RunFor(100ms);
    end->Send("cc");
    time.RunFor(100ms);
    // After a second without acknowledgement I0 goes out again, now with r1 because "ee" has
    // arrived. I1 and the new "cc" have to wait.
    EXPECT_EQ(end->Sent(), Texts{"I0 r1 aa"});

    end->Hear(Ack(1));
    time.RunFor(30ms);
    EXPECT_EQ(end->Sent(), Texts{"I1 r1 bb"});
    // As a command, REJ brings the repeat at once, without time moving.
    end->Hear(Numbered(1, 0x05, 1));
    EXPECT_EQ(end->Sent(), Texts{"I1 r1 bb"});

    end->Hear(Ack(2));
    time.RunFor(30ms);
    EXPECT_EQ(end->Sent(), Texts{"I2 r1 cc"});
}

TEST_F(HdlcLink, RenumbersAfterAFailedWriteAndAfterARestartByThePeer) {
    BringUp();
    // The write of "00" fails and is not tried again, so "aa" takes number 0. One frame goes out
    // per step, which leaves "dd" queued.
    for (const char* payload : {"00", "aa", "bb", "cc", "dd"}) end->Send(payload);
    end->writable = false;
    time.Step();
    end->writable = true;
    time.Step(3);
    EXPECT_EQ(end->Sent(), (Texts{"I0 r0 aa", "I1 r0 bb", "I2 r0 cc"}));

    // "aa" is acknowledged just before the restart. The payloads still open are kept and sent
    // again from number 0, followed by "dd".
    end->Hear(Ack(1) + kSabme);
    time.Step(5);
    EXPECT_EQ(end->Sent(), (Texts{kSentUa, "I0 r0 bb", "I1 r0 cc", "I2 r0 dd"}));
    EXPECT_EQ(end->Events(), Texts{});
}

TEST_F(HdlcLink, NeverSleepsOnAPayloadFromAnotherThread) {
    BringUp();
    // Each payload is queued just as the framer, with the last one acknowledged, decides whether to sleep.
    constexpr int kRounds = 2000;
    std::atomic<int> asked = 0;
    std::atomic<int> queued = 0;
    // Queues one payload for each round asked for. Declared after the counters it uses, the thread
    // is stopped and joined before they go.
    std::jthread sender{[&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            if (queued == asked) {
                std::this_thread::yield();
            } else {
                end->Send("aa");
                ++queued;
            }
        }
    }};
    for (int round = 1; round <= kRounds; ++round) {
        asked = round;
        // This step races with Send. The payload goes out here or in the step after it is surely
        // queued; were its wake-up lost, the count would be 0.
        time.Step();
        while (queued != round) std::this_thread::yield();
        time.Step();
        ASSERT_EQ(end->Sent().size(), 1U) << round;
        CHdlcFrame ack{CHdlcFrame::S_FRAME, CHdlcFrame::RESPONSE, CHdlcFrame::S_RR};
        // After round n the frames 0 to n-1 have been sent, so n acknowledges them all and the
        // framer is idle again.
        ack.SetAcknowledgeSequence(round);
        end->channel->OnReceivedData(ack.GetData());
    }
}

// Each pass destroys the channel inside a later event, payloads included, since these also go
// through Note. Whatever the moment, "down" must be reported exactly once and nothing may be
// written afterwards.
TEST_F(HdlcLink, MayBeDestroyedFromInsideAnyEvent) {
    for (int fatal = 1; fatal <= 6; ++fatal) {
        end = End::Open();
        int events = 0;
        end->onAnyEvent = [&] {
            // The destruction may report an event itself, which comes back here with a higher
            // count and must not destroy again.
            if (++events != fatal) return;
            end->channel->PrepareDestruction();
            end->channel.reset();
            end->wire.clear();
        };
        end->Hear(kSabme + I(0, 0, "aa") + kUa);
        time.RunFor(5s);
        // The channel may have been destroyed in an event before this.
        if (end->channel) end->Hear(I(0, 0, "aa") + kSabme);
        time.RunFor(15s);
        EXPECT_FALSE(end->channel) << fatal;
        EXPECT_EQ(end->Sent(), Texts{}) << fatal;
        EXPECT_EQ(std::count(end->events.begin(), end->events.end(), "down"), 1) << fatal;
        // The callback refers to locals of this pass, but the End lives on after it.
        end->onAnyEvent = [] {};
    }
}

TEST_F(HdlcLink, LogsTheLengthOfAPayloadButNotItsBytes) {
    const LogCapture log;
    BringUp();
    end->Send("c0ffee");
    // Long enough for the unanswered frame to be repeated, so the log of a repeat is checked as
    // well.
    time.RunFor(1100ms);
    end->Hear(I(0, 1, "c0ffee"));
    EXPECT_TRUE(log.Contains("CHdlcFramer: sending I-Frame: 7e 01 00 00 <3 octets> 7e "));
    EXPECT_TRUE(log.Contains("CHdlcProcessor: Received Frame: 7e 01 00 02 <3 octets> 7e  Ch: 0"));
    EXPECT_TRUE(log.Contains("CHdlcProcessor: Received Frame: 7e 03 73 00 00 7e  Ch: 0"));
    EXPECT_FALSE(log.Contains("c0 ff ee"));
}

}  // namespace
