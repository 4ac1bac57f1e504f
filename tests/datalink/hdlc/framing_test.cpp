/*
 * Checks the octets a frame is encoded to and what the deframer makes of a stream. Frames are
 * compared with fixed images, then sent through a deframer with sequence numbers and a payload
 * that need the most stuffing. Last, damaged streams are fed in slices of several sizes, since the
 * frames found must not depend on where a read happens to end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalink/hdlc/deframer.h"
#include "datalink/hdlc/hdlc_frame.h"
#include "foundation/logging/log_throttle.h"
#include "support/hex.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"

namespace {

using Texts = std::vector<std::string>;
using F = CHdlcFrame;

std::string Image(CHdlcFrame frame, bool pollFinal = false) {
    frame.SetPollFinal(pollFinal);
    return Hex(frame.GetData());
}

/// The information of each frame in the stream, which arrives in slices of the given size.
Texts Deframe(ByteSpan stream, std::size_t slice) {
    Texts found;
    Deframer deframer{[&](const CHdlcFrame& frame) { found.push_back(Hex(frame.GetPayloadData())); }};
    for (ByteReader in{stream}; in.Remaining() > 0;) deframer.Feed(in.Bytes(std::min(slice, in.Remaining())));
    return found;
}

TEST(HdlcFrame, HasTheKnownImages) {
    EXPECT_EQ(F::CRC16(AsBytes("123456789")), 0x906E);
    // No octets give 0 because the start value of all ones is inverted at the end.
    EXPECT_EQ(F::CRC16({}), 0);
    EXPECT_EQ(Image({F::U_FRAME, F::COMMAND, F::U_SABME}, true), "7e017fef9d7e");
    EXPECT_EQ(Image({F::U_FRAME, F::RESPONSE, F::U_UA}, true), "7e037333647e");
    EXPECT_EQ(Image({F::U_FRAME, F::RESPONSE, F::U_UA}), "7e0363b2747e");
    EXPECT_EQ(Image({F::S_FRAME, F::COMMAND, F::S_RR}, true), "7e01010141947e");
    EXPECT_EQ(Image({F::S_FRAME, F::RESPONSE, F::S_RR}), "7e03010070307e");
    // The first 20 digits stop short of the FCS. In the payload 7e becomes 7d5e and 7d becomes
    // 7d5d, while 03 and 11 go out as they are.
    EXPECT_EQ(Image({F::COMMAND, FromHex("7e 03 7d 11")}).substr(0, 20), "7e0100007d5e037d5d11");
}

TEST(HdlcFrame, SurvivesStuffingWithEverySequenceNumberAndNeverOutgrowsTheReceiver) {
    // The worst case fills the receiver exactly: 2042 flags take 4084 octets and the zero one
    // more, the header up to 5, a stuffed FCS 4 and the two flags 2, which makes 4096.
    ByteVector largest(2042, F::kFlag);
    largest.push_back(0);
    ASSERT_TRUE(F::Fits(largest));
    CHdlcFrame sent{F::COMMAND, largest};
    int received = 0;
    Deframer deframer{[&](const CHdlcFrame& frame) {
        ++received;
        EXPECT_TRUE(frame.VerifyCRC());
        EXPECT_EQ(frame.GetFrameSequence(), sent.GetFrameSequence());
        EXPECT_EQ(frame.GetAcknowledgedSequence(), sent.GetAcknowledgedSequence());
        EXPECT_EQ(frame.GetPayloadData().size(), largest.size());
    }};
    for (int ns = 0; ns < 128; ++ns) {
        // 63 is shifted to 0x7E in the header, so it must be escaped there too; 127 is the highest
        // number.
        for (const int nr : {0, 63, 127}) {
            sent.SetFrameSequence(ns);
            sent.SetAcknowledgeSequence(nr);
            const auto image = sent.GetData();
            ASSERT_LE(image.size(), 4096U);
            deframer.Feed(image);
        }
    }
    EXPECT_EQ(received, 128 * 3);
    largest.push_back(0);
    EXPECT_FALSE(F::Fits(largest));
}

TEST(Deframer, FindsTheSoundFramesHoweverTheStreamIsSliced) {
    // The FCS of zeros is wrong on purpose: the deframer hands such a frame on and leaves the
    // check to its user.
    const std::string good = "7e 010000 aa 0000 7e";
    // A flag that ends a broken frame also opens the next one, so "aa" is still found after it.
    // 4095 octets between flags are the most that pass: 3 of header, 4090 of payload and 2 of FCS.
    const struct {
        const char* name;
        std::string stream;
        Texts expected;
        const char* logged;
    } cases[] = {
        {"noise, escapes, wrong FCS", "1122 7e 010000 7d5e 7d5d 0000 7e 33" + good, {"7e7d", "aa"}, nullptr},
        {"two flags", "7e" + good, {"aa"}, "lost synchronisation Ch:0"},
        {"three octets", "7e 010000" + good, {"aa"}, "lost synchronisation Ch:0"},
        {"four-octet I-frame", "7e 0100 0000 7e" + good, {"aa"}, "too short"},
        {"four-octet S-frame", "7e 0101 0000 7e" + good, {"aa"}, "too short"},
        {"bad escape", "7e 010000 bb 7d11 cc 0000 7e" + good, {"aa"}, "Bad escape sequence. Received: 17."},
        {"escaped flag", "7e 010000 bb 7d" + good, {"aa"}, "Bad escape sequence. Received: 126."},
        {"4095 octets", "7e" + std::string(2 * 4095, '0') + "7e", {std::string(2 * 4090, '0')}, nullptr},
        {"4096 octets", "7e" + std::string(2 * 4096, '0') + "7e" + good, {"aa"}, "maximum frame size reached"},
    };
    // The peer's bytes decide how often a line would be written, so each is held back for a while after it.
    ManualClock clock;
    for (const auto& test : cases) {
        // 5000 is more than the longest stream, so it arrives whole.
        for (const std::size_t slice : {1, 2, 5000}) {
            clock.Advance(LogThrottle::kPeriod);
            const LogCapture log;
            EXPECT_EQ(Deframe(FromHex(test.stream), slice), test.expected) << test.name;
            // A case without a text must log nothing at all.
            EXPECT_TRUE(test.logged ? log.Contains(test.logged) : log.Text().empty()) << test.name;
        }
    }
}

}  // namespace
