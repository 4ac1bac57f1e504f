// Frames, their pools and lists, and the wire formats: everything that needs no socket.
#include <gtest/gtest.h>

#include <barrier>
#include <set>
#include <thread>

#include "ivp/frame_cipher.h"
#include "ivp/frame_pool.h"
#include "ivp/information_elements.h"
#include "ivp/media_frame.h"
#include "ivp/support/wire_peer.h"
#include "ivp/transport/peer_address.h"
#include "support/hex.h"
#include "support/log_capture.h"
#include "support/process.h"
#include "support/stepped_time.h"

namespace {

constexpr char kKey[] = "2b7e151628aed2a6abf7158809cf4f3c";

TEST(FramePool, ThreadsTradeInBatchesAndHandEverythingBackWhenTheyEnd) {
    ivp_frame_manager_create();
    const auto before = CountFrames();
    std::jthread{[&] {
        std::vector<FramePtr> frames;
        frames.push_back(new_ivp_frame());
        EXPECT_EQ(CountFrames().inMainPool, before.inMainPool - 15);
        while (frames.size() < 45) frames.push_back(new_ivp_frame());
        frames.resize(9);
        EXPECT_EQ(CountFrames().inThreadPool, 36U);
        frames.pop_back();
        EXPECT_EQ(CountFrames().inThreadPool, 22U);
    }}.join();
    EXPECT_EQ(CountFrames().inMainPool, before.inMainPool);
    EXPECT_EQ(CountFrames().held, before.held);
}

TEST(FramePool, ARecycledFrameRemembersNothingAndItsSamplesAreAligned) {
    auto frame = new_ivp_frame();
    const auto* address = frame.get();
    frame->SetMediaSize(10);
    frame->encrypted = true;
    frame->retries = 20;
    frame->token = 7;
    frame.reset();
    frame = new_ivp_frame();
    ASSERT_EQ(frame.get(), address);
    EXPECT_FALSE(frame->encrypted || frame->retries || frame->token || frame->length || frame->datagram_length);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(frame->SampleSpace().data()) % 16, 0U);
}

TEST(FramePool, TwoThreadsMayReleaseTheSameFramesAtOnce) {
    std::vector<FramePtr> mine;
    std::vector<FramePtr> theirs;
    for (int i = 0; i < 3000; ++i) {
        mine.push_back(new_ivp_frame());
        theirs.push_back(ivp_frame_increase_access_count(*mine.back()));
    }
    std::barrier start{2};
    std::jthread other{[&] {
        start.arrive_and_wait();
        theirs.clear();
    }};
    start.arrive_and_wait();
    mine.clear();
    other.join();
    EXPECT_EQ(CountFrames().held, 0U);
}

TEST(FramePoolDeathTest, ReleasingAFreeFrameStopsTheProcess) {
    auto* frame = new_ivp_frame().release();
    destroy_ivp_frame(frame);
    EXPECT_DEATH(destroy_ivp_frame(frame), "holders != 0");
}

TEST(FramePool, StandAloneFramesStayOutOfThePools) {
    std::vector<std::byte> block(3 * sizeof(ivp_frame_) - 1);
    EXPECT_EQ(new_ivp_frame_pool_using_mem_pool(block).count(), 2U);
    const auto before = CountFrames().inThreadPool;
    EXPECT_EQ(new_ivp_frame_pool(4).count(), 4U);
    EXPECT_EQ(CountFrames().inThreadPool, before);
}

FramePtr Numbered(std::uint16_t number) {
    auto frame = new_ivp_frame();
    frame->callno = number;
    return frame;
}

TEST(FrameList, IndexesAndCursorSurviveEdits) {
    ivp_frame_list_ list;
    EXPECT_EQ(list.insert_frame_at(0, Numbered(0)), 0U);
    for (std::uint16_t i = 1; i < 9; ++i) list.append_frame(Numbered(i));
    auto refused = Numbered(9);
    EXPECT_EQ(list.insert_frame_at(9, std::move(refused)), ivp_frame_list_::kNoIndex);

    for (auto* frame = list.get_first_frame(); frame; frame = list.get_next_frame()) {
        if (frame->callno % 3 == 0) list.remove_frame(*frame);
    }
    EXPECT_EQ(list.insert_frame_at(2, Numbered(30)), 2U);
    list.remove_frame(*list.last()->prev);

    const std::vector<int> expected{1, 2, 30, 4, 5, 8};
    ASSERT_EQ(list.count(), expected.size());
    for (const std::uint32_t index : {3, 5, 2, 0, 4, 1}) EXPECT_EQ(list.get_frame_at(index)->callno, expected[index]);
    EXPECT_EQ(list.get_frame_at(6), nullptr);
    EXPECT_EQ(list.get_previous_frame()->callno, 1);
    EXPECT_EQ(list.get_previous_frame(), nullptr);
    EXPECT_EQ(list.get_previous_frame()->callno, 8);
}

TEST(Headers, MatchTheWire) {
    const FullFrameHeader full{7, 5, true, 0x01020304, 9, 8, FrameKind::Hangup};
    EXPECT_EQ(Hex(full.ToFrame()->Datagram()), "8007800580070102030409080605");
    EXPECT_EQ(FullFrameHeader::Read(FromHex("8007800580070102030409080605")), full);

    const MediaHeader media{0x1234, 9, 3, 533, 0xABCD, 1, 2, MediaHeader::kEncryptedFlag, 0x0A0B0C0D, 0x0E0F};
    const auto wire = FromHex("1234 09 3210 abcd 01 02 0080 0a0b0c0d 0e0f");
    ByteVector written(kMediaHeaderSize);
    media.Write(written);
    EXPECT_EQ(written, wire);
    EXPECT_EQ(MediaHeader::Read(wire), media);
    EXPECT_FALSE(MediaHeader::Read(ByteSpan{wire}.first(16)));
    EXPECT_FALSE(MediaHeader::Read(FullFrameBytes(full, "000000")));

    EXPECT_EQ(PeerAddress::Resolve("192.0.2.20", 4570)->TokenFor(0x2A), 0x140200C011DA002AU);
}

TEST(InformationElements, AreReadPastUnknownAndMisshapenOnes) {
    const ManualClock clock;  // So that no earlier test has held these lines back.
    LogCapture log;
    const auto frame = FullFrameBytes({},
                                      "060161 0903000040 6301ff 2902803e 1d06a00014000100 360400012345 "
                                      "06026263 3703640065 350400000102 2a020000");
    ivp_ies_ ies;
    EXPECT_TRUE(ivp_parse_ies(ies, frame));
    EXPECT_EQ(ies.username, "bc");
    EXPECT_EQ(ivp_ie_retrieve_str(frame, IE_USERNAME), "a");
    EXPECT_EQ(ies.displayname, "d");
    EXPECT_EQ(ies.format, 0U);
    EXPECT_EQ(ies.samplingrate, 16000);
    EXPECT_EQ(ies.provisioning, (additionalProvisioning_{160, 20, 1}));
    EXPECT_EQ(ies.bitrate, 0x2345);
    EXPECT_EQ(ies.userid, 0x102U);
    EXPECT_FALSE(ivp_ie_retrieve_str(frame, IE_USER_ID));
    EXPECT_FALSE(ivp_ie_retrieve_str(frame, IE_DISPLAY_NAME, 2));
    EXPECT_TRUE(log.Contains("Expecting format to be 4 bytes long but was 3"));
    EXPECT_TRUE(log.Contains("Expecting causecode to be single byte but was 2"));
    EXPECT_TRUE(log.Contains("Ignoring unknown information element 99 of length 1"));
}

TEST(InformationElements, MustEndWithTheFrame) {
    ivp_ies_ ies;
    EXPECT_TRUE(ivp_parse_ies(ies, FullFrameBytes({})));
    EXPECT_FALSE(ivp_parse_ies(ies, FromHex("8001")));
    EXPECT_FALSE(ivp_parse_ies(ies, FullFrameBytes({}, "06")));
    const auto overrun = FullFrameBytes({}, "060161 160561");
    EXPECT_FALSE(ivp_parse_ies(ies, overrun));
    EXPECT_EQ(ies.username, "a");
    EXPECT_FALSE(ivp_ie_retrieve_str(overrun, IE_CAUSE));

    const auto frame = FullFrameHeader{}.ToFrame();
    EXPECT_FALSE(ivp_ie_append_str(*frame, IE_CAUSE, std::string(256, 'x')));
    frame->datagram_length = kFrameCapacity - 3;
    EXPECT_FALSE(ivp_ie_append_word(*frame, IE_VERSION, 2));
    EXPECT_TRUE(ivp_ie_append_byte(*frame, IE_CAUSE_CODE, 2));
}

class Cipher : public testing::Test {
protected:
    ByteVector Encrypt(ByteSpan plain, std::size_t clear) { return Out(cipher->Encrypt(plain, clear, buffer)); }
    ByteVector Decrypt(ByteSpan wire, std::size_t clear) { return Out(cipher->Decrypt(wire, clear, buffer)); }
    ByteVector Out(std::size_t size) { return {buffer.begin(), buffer.begin() + size}; }

    std::unique_ptr<FrameCipher> cipher = FrameCipher::Create(kKey);
    ByteVector buffer = ByteVector(kFrameCapacity);
};

TEST_F(Cipher, DeciphersAKnownFrameWithTheKeyInEitherCase) {
    const auto wire = FromHex("800700053066e41e679d88b8efeb7b3d4af3f6c1af540116de88479bf704d35defecf9a2");
    EXPECT_EQ(Hex(Decrypt(wire, 4)), "8007000580070102030401010604");
    cipher = FrameCipher::Create("2B7E151628AED2A6ABF7158809CF4F3C");
    EXPECT_EQ(Hex(Decrypt(wire, 4)), "8007000580070102030401010604");
}

TEST_F(Cipher, OpensslDeciphersWhatItEnciphers) {
    for (const auto& [clear, size] : {std::pair{4U, 14U}, {17U, 49U}, {2U, 35U}, {4U, 5860U}}) {
        ByteVector plain(size);
        for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 1);
        const auto wire = Encrypt(plain, clear);
        const auto padding = (16 - (size - clear) % 16) % 16;
        ASSERT_EQ(wire.size(), size + 16 + padding);

        const auto judged =
            RunCommand({"openssl", "enc", "-d", "-aes-128-cbc", "-nopad", "-K", kKey, "-iv", std::string(32, '0')},
                       AsText(ByteSpan{wire}.subspan(clear)));
        ASSERT_EQ(judged.output.size(), wire.size() - clear);
        EXPECT_EQ(static_cast<unsigned>(judged.output[15]), padding);
        EXPECT_EQ(Hex(ByteSpan{wire}.first(clear)) + Hex(AsBytes(judged.output).subspan(16 + padding)), Hex(plain));
        EXPECT_EQ(Decrypt(wire, clear), plain);
    }
}

TEST_F(Cipher, NeverRepeatsItselfNorMakesAFullFrameLookClear) {
    const auto plain = FullFrameBytes({.source = 7});
    std::set<ByteVector> seen;
    // Without the second draw, one in 65536 would look clear.
    for (int i = 0; i < 600'000; ++i) {
        ASSERT_EQ(cipher->Encrypt(plain, 4, buffer), 36U);
        ASSERT_FALSE(HasSourceCopy(buffer));
        if (i < 100) seen.insert(Out(36));
    }
    EXPECT_EQ(seen.size(), 100U);
}

TEST_F(Cipher, RefusesBadKeysAndSizes) {
    const std::string key = kKey;
    for (const auto& bad : {key.substr(1), key + "0", "g" + key.substr(1), " " + key.substr(1), std::string{}}) {
        EXPECT_FALSE(FrameCipher::Create(bad)) << bad;
    }
    EXPECT_TRUE(Encrypt(ByteVector(5861), 4).empty());
    const auto wire = Encrypt(FullFrameBytes({}), 4);
    // The last is the lead block alone, which announces padding that is not there.
    for (const std::size_t size : {0, 4, 19, 35, 20})
        EXPECT_TRUE(Decrypt(ByteSpan{wire}.first(size), 4).empty()) << size;
}

}  // namespace
