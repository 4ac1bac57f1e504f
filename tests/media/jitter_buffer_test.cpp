/*
 * Plays scripted packet arrivals through a jitter buffer and checks what would be heard in each
 * millisecond. Send only fills a timetable; RunUntil then steps the clock, writes the packets that
 * are due, reads one millisecond and appends its label to `heard`. The index in `heard` is
 * therefore the time, and the helpers derive start, delay and length of a packet from it. A test
 * may send more and run on, since `now` keeps its place between calls.
 */
#include "media/receive/jitter_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "media/support/media_rig.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"

using namespace std::chrono_literals;

namespace {

// 8 samples per millisecond of 2 bytes each; both constants must change together.
constexpr std::uint32_t kBytesPerMs = 16;
constexpr std::size_t kSamplesPerMs = 8;
constexpr JitterConfig kClientDefaults{0ms, 16ms, 64ms, 250, true};

/// A buffer of 20 ms packets between a scripted network and a device that reads every millisecond. Every sample of a
/// packet holds the packet's label, so the output shows what was played, and for how long.
class JitterBufferTest : public testing::Test {
protected:
    struct Arrival {
        int sequence;
        std::int16_t label;
    };

    void Create(const JitterConfig& config, PayloadDecoder decoder = PayloadDecoder{}) {
        jb = ivpmedia_jitter_bf_create(config, 20ms, kBytesPerMs, std::move(decoder), false);
    }

    /// Packets `first` to `last` are sent 20 ms apart from time 0, labelled from 1.
    void Send(int first, int last, int firstSequence = 0, int delay = 0) {
        // Sequence numbers and labels are tied to i, so a gap between two calls is a pause in
        // sending and a jump in sequence at once. Packets due in the same millisecond arrive in
        // the order of the Send calls, as a multimap keeps equal keys in order of insertion.
        for (int i = first; i <= last; ++i) {
            arrivals.insert({(i - 1) * 20 + delay, {firstSequence + i - 1, static_cast<std::int16_t>(i)}});
        }
    }

    /// Runs until `end` as the mixer would, and notes the label heard in each millisecond.
    void RunUntil(int end) {
        for (; now < end; ++now, clock.Advance(1ms)) {
            for (auto [it, last] = arrivals.equal_range(now); it != last; ++it) {
                // The cast wraps a sequence number beyond 65535 to 0, as on the wire. Writing
                // comes before reading, so a packet can be heard in the millisecond of its
                // arrival.
                ivpmedia_jitter_bf_write(*jb, ReceivedPcmFrame({}, Pcm(20 * kSamplesPerMs, it->second.label)),
                                         static_cast<std::uint16_t>(it->second.sequence));
            }
            Pcm out(kSamplesPerMs);
            // A negative level means that nothing is ready; `out` then keeps its zeros, and 0 is
            // noted as silence. This is why labels begin at 1.
            if (ivpmedia_jitter_bf_get_current_signal_level(*jb) >= 0) ivpmedia_jitter_bf_read_samples(*jb, out, 10000);
            heard.push_back(out[0]);
        }
    }

    /// Packets `first` to `last` played whole and back to back.
    testing::AssertionResult PlayedThrough(int first, int last) const {
        // If the packet was never heard, the start lies at the end of `heard`, and the first
        // comparison fails with -1.
        const auto start = static_cast<std::size_t>(StartOf(first));
        for (std::size_t ms = 0; ms < static_cast<std::size_t>(last - first + 1) * 20; ++ms) {
            const int label = start + ms < heard.size() ? heard[start + ms] : -1;
            if (label != first + static_cast<int>(ms / 20)) {
                return testing::AssertionFailure() << "heard " << label << " at " << start + ms;
            }
        }
        return testing::AssertionSuccess();
    }

    int StartOf(int label) const { return static_cast<int>(std::ranges::find(heard, label) - heard.begin()); }
    // Counts from the regular sending time, so a `delay` given to Send is part of the result.
    int DelayOf(int label) const { return StartOf(label) - (label - 1) * 20; }
    int MsOf(int label) const { return static_cast<int>(std::ranges::count(heard, label)); }
    JitterStatistics Statistics() { return ivpmedia_jitter_bf_retrieve_stats(*jb, false); }

    ManualClock clock;
    std::unique_ptr<jitter_bf_> jb;
    std::multimap<int, Arrival> arrivals;
    std::vector<int> heard;
    int now = 0;
};

TEST_F(JitterBufferTest, PlaysFromTheFirstFrameToTheEndOfTheLastAfterTheExpectedJitter) {
    Create(kClientDefaults);
    Send(1, 5);
    Send(31, 31);  // A talk spurt of one packet.
    RunUntil(700);
    EXPECT_EQ(DelayOf(1), 16);
    EXPECT_TRUE(PlayedThrough(1, 5));
    EXPECT_EQ(DelayOf(31), 16);
    EXPECT_EQ(MsOf(31), 20);
    EXPECT_EQ(Statistics().packets_dropped, 0U);
}

TEST_F(JitterBufferTest, PlaysThroughReorderingAndDuplicatesOnBothSidesOfAWrap) {
    // With 65531 the wrap falls between packets 5 and 6, with 65532 between 4 and 5, so the
    // swapped pair is tried across the wrap and just after it.
    for (const int firstSequence : {0, 30000, 65536 - 5, 65536 - 4}) {
        SCOPED_TRACE(firstSequence);
        arrivals.clear();
        heard.clear();
        // `heard` is indexed by `now`, so both must start again together. The clock runs on, and a
        // new buffer has to cope with any start time.
        now = 0;
        Create({0ms, 30ms, 120ms, 250, true});
        Send(1, 4, firstSequence);
        Send(5, 5, firstSequence, 25);  // Behind packet 6.
        Send(6, 12, firstSequence);
        Send(8, 9, firstSequence, 3);
        RunUntil(400);
        EXPECT_TRUE(PlayedThrough(1, 12));
        EXPECT_EQ(MsOf(0), 400 - 12 * 20);
        // Packet 5 and the second copies of 8 and 9 come out of order; only the copies are too
        // late. Packet 5 arrives at 105 ms, before its turn at 110 ms.
        EXPECT_EQ(Statistics().packets_disordered, 3U);
        EXPECT_EQ(Statistics().drops_on_too_late, 2U);
    }
}

TEST_F(JitterBufferTest, APacketThatComesAfterItsTurnIsDroppedAndDoesNotMoveTheClock) {
    Create(kClientDefaults);
    Send(1, 2);
    // Due at 56 ms, it arrives at 110 ms, when packet 4 has long begun.
    Send(3, 3, 0, 70);
    Send(4, 20);
    RunUntil(500);
    EXPECT_EQ(MsOf(3), 0);
    EXPECT_TRUE(PlayedThrough(4, 20));
    EXPECT_LE(Statistics().jitter_max, 70U);
}

TEST_F(JitterBufferTest, GrowsWithADelaySpikeAndShrinksAgain) {
    Create({0ms, 16ms, 200ms, 50, true});
    Send(1, 10);
    // The growing delay cancels the sending times: all six arrive at 300 ms, and packet 11 is then
    // 100 ms late.
    for (int i = 11; i <= 16; ++i) Send(i, i, 0, (16 - i) * 20);  // Held up, and released at once.
    Send(17, 150);
    RunUntil(3100);

    EXPECT_TRUE(PlayedThrough(1, 10));
    EXPECT_TRUE(PlayedThrough(11, 50)) << "nothing is lost to the spike";
    EXPECT_GE(DelayOf(50), 100);
    EXPECT_GT(Statistics().drops_on_reduction, 0U);
    EXPECT_TRUE(PlayedThrough(100, 150));
    EXPECT_LE(DelayOf(150), 20);
}

TEST_F(JitterBufferTest, ABurstBeyondTheMaximumLosesItsOldestPackets) {
    Create(kClientDefaults);
    Send(1, 2);
    // Thirty packets, 600 ms of sound, arrive together at 620 ms.
    for (int i = 3; i <= 32; ++i) Send(i, i, 0, (32 - i) * 20);
    RunUntil(800);
    EXPECT_TRUE(PlayedThrough(13, 14)) << "the first ten went when the list overflowed";
    EXPECT_EQ(StartOf(32), StartOf(14) + 20) << "the rest once the next packet was overdue";
    // Of packets 3 to 32, ten go at the overflow and 15 to 31 later, which makes 10 + 17 = 27;
    // only 13, 14 and 32 are heard.
    EXPECT_EQ(Statistics().packets_dropped, 27U);
    EXPECT_EQ(Statistics().drops_on_exceed, 17U);
}

TEST_F(JitterBufferTest, FollowsASenderThatBeginsToCountAgain) {
    Create(kClientDefaults);
    Send(1, 10, 1000);
    // The offset of -50 gives packet 51 the sequence number 0, after 1009 for packet 10. Packet 51
    // itself may be lost while the buffer adjusts.
    Send(51, 70, -50);
    RunUntil(1500);
    EXPECT_TRUE(PlayedThrough(52, 70));
}

TEST_F(JitterBufferTest, AFrameWithoutPayloadMakesTheNextTalkSpurtBufferAnew) {
    Create(kClientDefaults);
    Send(1, 2);
    RunUntil(30);
    EXPECT_EQ(ivpmedia_jitter_bf_write(*jb, ReceivedFrame({}, {}), 2), 0);
    // It arrives at 50 ms, while packet 2 still plays until 56 ms. Without the empty frame it
    // could follow at once.
    Send(3, 3, 0, 10);
    RunUntil(100);
    EXPECT_GT(StartOf(3), StartOf(2) + 20);
    EXPECT_EQ(Statistics().packets_written, 3U);

    Send(7, 7);
    // Packet 7 has arrived at 120 ms but still waits for its turn, so the reset has something to
    // discard.
    RunUntil(125);
    ivpmedia_jitter_bf_reset(*jb);
    EXPECT_EQ(ivpmedia_jitter_bf_get_current_signal_level(*jb), -1);
    EXPECT_EQ(Statistics().packets_written, 0U);
}

/// Payloads of PCM in units of `unitSamples`. A unit's label less 1 stands for the copy of its predecessor; a label
/// of 13 is malformed.
class LabelDecoder : public AudioDecoder {
public:
    LabelDecoder(int unitSamples, int samplesOut) : unitBytes_{2U * unitSamples}, samplesOut_{samplesOut} {}

    DecodeResult decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> out) override {
        if (payload[0] == 13) return {kCodecFailed};
        std::fill_n(out.begin(), samplesOut_, payload[0]);
        // The second value tells how many payload bytes were used, so a packet may hold several
        // units: 320 bytes are one unit of 160 samples or four of 40.
        return {samplesOut_, unitBytes_};
    }
    bool has_skip() const override { return true; }
    DecodeResult skip(std::span<const std::uint8_t>) override { return {samplesOut_, unitBytes_}; }
    bool has_decode_missed() const override { return true; }
    DecodeResult decode_missed(std::span<const std::uint8_t> next, std::span<std::int16_t> out, bool) override {
        if (next[0] == 13) return {kCodecFailed};
        std::fill_n(out.begin(), samplesOut_, next[0] - 1);
        return {samplesOut_, unitBytes_};
    }

private:
    std::size_t unitBytes_;
    int samplesOut_;
};

TEST_F(JitterBufferTest, RecoversOneMissingPacketFromTheNextAndPassesOverABadOne) {
    const LogCapture log;
    Create({0ms, 30ms, 120ms, 250, true}, PayloadDecoder{std::make_unique<LabelDecoder>(160, 160)});
    Send(1, 4);
    Send(6, 15);
    RunUntil(400);
    EXPECT_TRUE(PlayedThrough(1, 12));
    EXPECT_TRUE(PlayedThrough(14, 15));
    EXPECT_EQ(log.Count("JB-Process-next/CC: Got Missed"), 1);
    EXPECT_EQ(log.Count("BAD packet, decode result=-2"), 1);
}

TEST_F(JitterBufferTest, ABadPacketThatWasToMendAGapIsNamedAsSuchAndPlaysNothing) {
    const LogCapture log{8};
    clock.Advance(1h);  // Past any line that an earlier test has had written.
    Create({0ms, 30ms, 120ms, 250, true}, PayloadDecoder{std::make_unique<LabelDecoder>(160, 160)});
    Send(1, 11);
    Send(13, 16);
    RunUntil(500);
    EXPECT_TRUE(PlayedThrough(1, 11));
    EXPECT_TRUE(PlayedThrough(14, 16));
    EXPECT_EQ(log.Count("BAD packet, decode missed result=-2"), 1);
    EXPECT_EQ(log.Count("BAD packet, decode result=-2"), 1) << "the packet itself";
}

TEST_F(JitterBufferTest, ShrinksByPartOfAPacketCountedAtTheDeviceRate) {
    // Units of 5 ms at 16 kHz, played at 8 kHz. The delay of 16 ms is 0.8 packets more than a target of 0 needs.
    Create({0ms, 16ms, 64ms, 3, true},
           PayloadDecoder{std::make_unique<LabelDecoder>(40, 80), ivpcodecs_resampler_create(16000, 8000)});
    for (int i = 0; i < 10; ++i) arrivals.insert({i * 20, {i, 100}});
    RunUntil(300);
    EXPECT_EQ(Statistics().packets_dropped, 0U);
    // One unit is a quarter of a packet: 0.8 falls to 0.55 and then to 0.3. Of 200 ms sent, 190
    // are heard.
    EXPECT_EQ(Statistics().drops_on_reduction, 2U) << "two units bring the excess below half a packet";
    // Counts whatever is not silent, since the resampler need not give back exactly 100.
    EXPECT_NEAR(300 - MsOf(0), 190, 3);
}

}  // namespace
