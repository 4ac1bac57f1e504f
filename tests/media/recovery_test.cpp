/*
 * Checks that the sections a redundancy generator appends to its frames let a recovery processor
 * rebuild frames that never arrive. Stream builds the datagrams, and Deliver feeds a chosen
 * selection of them to a processor, drains it after each arrival and compares what comes out with
 * the originals. A frame's index in the stream is also its frame counter, and that comparison
 * relies on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "media/recovery/recovery_processor.h"
#include "media/recovery/redundancy_generator.h"
#include "media/support/media_rig.h"
#include "support/hex.h"

namespace {

/// Frames 0, 1, 2 ... as a generator sends them, each with its own length and contents.
std::vector<ByteVector> Stream(unsigned layers, std::size_t count, std::size_t leastPayload = 20) {
    const auto generator = ivpmedia_rcvr_redundancy_generator_create(layers);
    // Seeded with the layer count, so equal arguments give equal bytes. Payloads run from
    // `leastPayload` to 59 bytes more, so a rebuilt frame has to regain its own length too.
    std::mt19937 random{layers};
    std::vector<ByteVector> datagrams;
    for (std::size_t i = 0; i < count; ++i) {
        ByteVector payload(leastPayload + random() % 60);
        for (auto& byte : payload) byte = static_cast<std::uint8_t>(random());
        const auto frame = ReceivedFrame({.callNumber = 9, .frameCounter = static_cast<std::uint16_t>(i)}, payload);
        EXPECT_GE(ivpmedia_rcvr_build_redundancy_packet(*generator, *frame), 0);
        datagrams.emplace_back(frame->Datagram().begin(), frame->Datagram().end());
        // This must follow the copy above. A generator that kept a pointer to the frame instead of
        // its bytes would mix 0xEE into later sections, and Deliver would notice.
        std::ranges::fill(frame->data, 0xEE);  // As the cipher would.
    }
    return datagrams;
}

/// Passes the frames `arrivals` of `stream` through `processor`, and returns the numbers of those that come out,
/// having checked them byte for byte.
std::vector<int> Deliver(RecoveryProcessor& processor, const std::vector<ByteVector>& stream,
                         const std::vector<int>& arrivals) {
    const auto withoutSections = [](ByteSpan datagram) {
        ByteVector bytes(datagram.begin(), datagram.begin() + MediaHeader::Read(datagram)->frameLength);
        // The upper four bits hold the number of sections, which need not be the same in a rebuilt
        // frame.
        bytes[3] &= 0x0F;
        return Hex(bytes);
    };
    std::vector<int> delivered;
    for (const int number : arrivals) {
        ivpmedia_rcvr_process_new_packet(processor, ReceivedFrame(stream.at(number)));
        while (const auto frame = ivpmedia_rcvr_retrieve_next_packet(processor)) {
            delivered.push_back(MediaHeader::Read(frame->Datagram())->frameCounter);
            EXPECT_EQ(withoutSections(frame->Datagram()), withoutSections(stream.at(delivered.back())));
        }
    }
    return delivered;
}

TEST(Redundancy, SectionsHoldTheXorOfEarlierFramesInsideTheDatagram) {
    const auto generator = ivpmedia_rcvr_redundancy_generator_create(2);
    std::vector<int> counts;
    for (const char* payload : {"01", "f0f0f0", "77", "", ""}) {
        const auto frame = ReceivedFrame({.callNumber = 9, .energy = 0x0102}, FromHex(payload));
        counts.push_back(ivpmedia_rcvr_build_redundancy_packet(*generator, *frame));
        // The third frame covers the first two. Its section opens with two 12-bit lengths, 0x00f
        // and 0x00d, the 15 and 13 bytes those frames have after their first five. In the XOR that
        // follows, the equal energies 0102 cancel out, and 01 against f0f0f0 gives f1f0f0, the
        // shorter payload counting as zeros past its end.
        if (counts.size() != 3) continue;
        EXPECT_EQ(Hex(frame->Datagram()), Hex(FromHex("0009 03 100d 0000 0000 0000 00000000 0102 77"
                                                      "00f00d 0000 0000 0000 00000000 0000 f1f0f0")));
    }
    EXPECT_EQ(counts, (std::vector{0, 0, 1, 1, 2}));
}

TEST(Redundancy, OnlyTheSectionsThatFitBesideTheCipherAreSent) {
    const auto stream = Stream(15, 40, 1800);
    EXPECT_EQ(MediaHeader::Read(stream.back())->redundancyCount, 2);
    for (const auto& datagram : stream) EXPECT_LE(datagram.size(), kFrameCapacity - 32);

    // A frame of this length with its one section would leave 20 bytes of the buffer, less than the cipher may need.
    const auto generator = ivpmedia_rcvr_redundancy_generator_create(1);
    for (int i = 0; i < 4; ++i) {
        const auto frame = ReceivedFrame({}, ByteVector(2918, 0x5A));
        EXPECT_EQ(ivpmedia_rcvr_build_redundancy_packet(*generator, *frame), 0) << i;
        EXPECT_EQ(frame->datagram_length, kMediaHeaderSize + 2918) << i;
    }
}

TEST(Recovery, RebuildsLostFramesAndHandsThemOutOldestFirst) {
    struct Case {
        const char* name;
        unsigned layers;
        std::vector<int> arrivals;
        std::vector<int> delivered;
    };
    // With one layer, frame n carries the XOR of n-2 and n-1. In the burst of two, 14 and 13 yield
    // 12, and then 12 yields 11 through the section in 13. In the burst that is too long, 11 stays
    // lost, because the sections that cover it went with 12 and 13.
    const Case cases[] = {
        {"one lost", 1, {0, 1, 3, 4}, {0, 1, 2, 3, 4}},
        {"a pair that forms out of order", 1, {11, 10, 13}, {11, 8, 9, 10, 12, 13}},
        {"a burst of two", 1, {9, 10, 13, 14}, {9, 7, 8, 10, 13, 11, 12, 14}},
        {"a burst of four", 2, {10, 15, 16}, {10, 15, 11, 12, 13, 14, 16}},
        {"too long a burst", 1, {10, 14, 15}, {10, 14, 12, 13, 15}},
        {"a late frame as the key", 1, {13, 11}, {13, 11, 12}},
        {"a duplicate", 1, {0, 1, 1, 0, 2}, {0, 1, 2}},
        {"the real one after its copy", 1, {0, 1, 3, 2}, {0, 1, 2, 3}},
    };
    for (const auto& test : cases) {
        const auto processor = ivpmedia_rcvr_recovery_processor_create(6 * test.layers + 6);
        EXPECT_EQ(Deliver(*processor, Stream(test.layers, 20), test.arrivals), test.delivered) << test.name;
    }
}

TEST(Recovery, EveryIsolatedLossIsRebuiltAcrossSequenceWraps) {
    for (const unsigned layers : {1U, 3U, 15U}) {
        std::vector<int> arrivals;
        for (int i = 0; i < 600; ++i) {
            // The losses are 5, 12 and so on up to 593, so both neighbours of a lost frame arrive.
            // The one-byte sequence wraps twice within 600 frames.
            if (i % 7 != 5) arrivals.push_back(i);
        }
        const auto processor = ivpmedia_rcvr_recovery_processor_create(6 * layers + 6);
        const auto delivered = Deliver(*processor, Stream(layers, 600), arrivals);
        EXPECT_EQ(delivered.size(), 600U);
        EXPECT_TRUE(std::ranges::is_sorted(delivered));
        EXPECT_EQ(ivpmedia_rcvr_retrieve_stats(*processor, false).packetsRecovered, 600 - arrivals.size());
    }
}

TEST(Recovery, PicksUpAgainAfterAnOutageThatTheSequenceCannotSpan) {
    const auto stream = Stream(1, 320);
    // Frame 19 is the newest before the gap. After 255 lost frames the next, 275, has the same
    // one-byte sequence as 19, and after 250 the next looks five frames old.
    for (const int lost : {100, 128, 200, 243, 250, 255}) {
        std::vector<int> before(20);
        std::vector<int> after(20);
        std::iota(before.begin(), before.end(), 0);
        std::iota(after.begin(), after.end(), 20 + lost);
        const auto processor = ivpmedia_rcvr_recovery_processor_create(12);
        Deliver(*processor, stream, before);
        auto delivered = Deliver(*processor, stream, after);
        // Frames from just before the restart may be rebuilt as well, so the lists need not be
        // equal.
        std::ranges::sort(delivered);
        EXPECT_TRUE(std::ranges::includes(delivered, after)) << lost << " lost";
    }
}

TEST(Recovery, CountsMissingLateAndDisorderedFrames) {
    const auto stream = Stream(1, 40);
    const auto processor = ivpmedia_rcvr_recovery_processor_create(12);
    Deliver(*processor, stream, {10, 20, 15});
    EXPECT_EQ(ivpmedia_rcvr_process_new_packet(*processor, ReceivedFrame(stream[8])), 0);

    const auto statistics = ivpmedia_rcvr_retrieve_stats(*processor, true);
    // Frame 20 leaves 11 to 19 missing, and 15 fills one of those nine. Frame 8, twelve behind the
    // newest, is already too late to count.
    EXPECT_EQ(statistics.packetsMissing, 8U);
    EXPECT_EQ(statistics.packetsDisorderedRecovery, 2U);
    EXPECT_EQ(statistics.packetsTooLate, 1U);
    Deliver(*processor, stream, {12});
    EXPECT_EQ(ivpmedia_rcvr_retrieve_stats(*processor, false).packetsMissing, 0U) << "no underflow after a reset";
}

TEST(Recovery, SectionsThatRunPastTheDatagramAreIgnored) {
    auto stream = Stream(1, 5);
    // The byte belongs to the section, so frame 3 still comes out, but 2 cannot be rebuilt from
    // it.
    stream[3].pop_back();
    const auto processor = ivpmedia_rcvr_recovery_processor_create(12);
    EXPECT_EQ(Deliver(*processor, stream, {0, 1, 3}), (std::vector{0, 1, 3}));

    stream[4].resize(20);
    EXPECT_EQ(ivpmedia_rcvr_process_new_packet(*processor, ReceivedFrame(stream[4])), -1);
}

TEST(Recovery, BadSettingsLeaveItOff) {
    MediaRig rig;
    EXPECT_EQ(ivpmedia_config_recovery(rig.ap, 1, 12), 0);
    EXPECT_EQ(ivpmedia_config_recovery(rig.ap, 0, 6), -1);
    EXPECT_EQ(ivpmedia_config_recovery(rig.ap, 16, 102), -1);
    EXPECT_EQ(ivpmedia_config_recovery(rig.ap, 1, 2), -2);
    rig.Capture(DeviceTone(std::chrono::milliseconds{60}), std::chrono::milliseconds{20});
    // The third frame is the first that could carry a section.
    EXPECT_EQ(rig.sink.Header(2).redundancyCount, 0);
}

}  // namespace
