/*
 * Sends packets of constant samples from several users through a receiver and reads the mix as a
 * single number, from which it follows who was heard and how loud. Step does one round for all the
 * tests: it delivers, plays, then moves the counter and the clock on. Tracks, ducking and levels
 * live on in the rig, so the steps of a test build on one another.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "media/receive/track_table.h"
#include "media/support/media_rig.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"

using namespace std::chrono_literals;

namespace {

/// One step is one packet from each talker, and one mix of the same length.
class MixerTest : public testing::Test {
protected:
    struct Talker {
        std::uint32_t userId;
        std::int16_t sample;
        std::uint16_t energy = 100;
    };

    /// Returns the value of the mix's samples.
    int Step(const std::vector<Talker>& talkers) {
        for (const auto& talker : talkers) {
            // All talkers share the counter, which also moves on in steps where a user is silent,
            // so a returning user has a gap in its numbers.
            const MediaHeader header{.frameCounter = counter, .userId = talker.userId, .energy = talker.energy};
            ivpmedia_incoming_audio_frame(rig.ap, ReceivedPcmFrame(header, Pcm(240, talker.sample)));
        }
        const Pcm mix = rig.Play(5ms);
        // Holds only while one volume covers the whole block, so a change of gain must not be
        // faded in within it.
        EXPECT_EQ(mix.front(), mix.back());
        ++counter;
        clock.Advance(5ms);
        return mix.front();
    }

    /// Users 1 to 7, whose samples are the bits 0 to 6 times 90.
    static std::vector<Talker> SevenTalkers() {
        std::vector<Talker> talkers;
        // As each talker has its own bit, the mix divided by 90 shows as a bit mask who was heard.
        // All seven add up to 11430, far from saturation.
        for (std::uint32_t i = 0; i < 7; ++i) talkers.push_back({i + 1, static_cast<std::int16_t>(90 << i)});
        return talkers;
    }

    void SetVolume(std::uint32_t userId, std::uint64_t conference, std::uint32_t volume, int priority = 0) {
        ivpmedia_set_volume_level(rig.ap, userId, conference, volume, priority);
    }

    ManualClock clock;
    MediaRig rig{{.frameDuration = 5ms}};
    std::uint16_t counter = 0;
};

TEST_F(MixerTest, ScalesAddsAndSaturatesInTheOrderOfTheKeys) {
    SetVolume(3, 1, 5000);
    // Half of -301 is cut towards zero, to -150.
    EXPECT_EQ(Step({{1, 1000}, {3, -301}}), 1000 - 150);
    EXPECT_EQ(Step({{1, 30000}, {2, 10000}}), 32767);
    EXPECT_EQ(Step({{1, -32768}}), -32767);
    // Saturation happens at each addition, so order matters: 256 first gives -30000, 0, 30000,
    // whereas last it would leave 32767 - 30000 = 2767.
    EXPECT_EQ(Step({{1, 30000}, {2, 30000}, {256, -30000}}), 30000) << "user 256 goes first";
    EXPECT_EQ(Step({}), 0);

    ivpmedia_set_output_gain(rig.ap, -10);
    ivpmedia_set_output_gain_offset(rig.ap, 4);
    // -10 and +4 add up to -6 dB, a factor of 16422: 1000 * 16422 >> 15 is 501.
    EXPECT_EQ(Step({{1, 1000}}), 501);
}

TEST_F(MixerTest, TheSeventhTalkerGetsInOnlyByBeingLouderOrMoreImportant) {
    auto talkers = SevenTalkers();
    EXPECT_EQ(Step(talkers), 90 * 0b0111111);

    // With equal energies the first six keep their places; now user 3 is the quietest and gives
    // way to user 7.
    talkers[2].energy = 50;
    EXPECT_EQ(Step(talkers), 90 * 0b1111011);

    SetVolume(7, 1, 10000, 1);
    talkers[6].energy = 1;
    int expected = (90 << 6) * 7500 / 10000;
    // Each talker is cut to an integer before adding, so the sum must be built one by one: 4320 +
    // 59 + 119 + 239 + 479 + 959 = 6175.
    for (int i = 1; i <= 5; ++i) expected += (90 << i) * 3333 / 10000;
    EXPECT_EQ(Step(talkers), expected) << "it takes the first slot, and ducks the other five";
    EXPECT_EQ(Step({}), 0) << "those left out have kept time";
}

TEST_F(MixerTest, AMutedTalkerTakesNobodysPlace) {
    auto talkers = SevenTalkers();
    talkers[0].energy = 9000;
    SetVolume(1, 1, 0);
    EXPECT_EQ(Step(talkers), 90 * 0b1111110);
    SetVolume(1, 1, 10000);
    EXPECT_EQ(Step({}), 0) << "what was said meanwhile is not played late";
}

TEST_F(MixerTest, DuckingDependsOnThePriorityGapAndOutlastsItsCause) {
    for (const auto& [priority, ducked] : std::map<int, int>{{-4, 10000}, {1, 3333}, {2, 1000}, {3, 100}, {9, 100}}) {
        SetVolume(2, 1, 10000, priority);
        EXPECT_EQ(Step({{1, 10000}, {2, 0}}), ducked) << priority;
        // The step above and these 19 make 20 ducked steps, or 100 ms; the next one is back at
        // full volume and leaves a clean start for the next priority.
        for (int i = 1; i < 20; ++i) EXPECT_EQ(Step({{1, 10000}}), ducked) << i;
        EXPECT_EQ(Step({{1, 10000}}), 10000);
    }
}

TEST_F(MixerTest, AUserPlaysAtTheBestOfItsConferences) {
    const auto volumeOf = [&](std::uint32_t userId) { return ivpmedia_get_volume_and_priority(rig.ap, userId); };
    SetVolume(1, 10, 8000);
    SetVolume(1, 11, 12000, 3);
    SetVolume(1, 12, 0, 7);
    SetVolume(2, 11, 4000);
    // Priority 7 does not count, as its conference has volume 0. Priority 3 does, though the
    // volume comes from another conference.
    EXPECT_EQ(volumeOf(1), (UserVolume{8000, 3}));
    EXPECT_EQ(Step({{1, 1000}}), 800);

    ivpmedia_remove_user_conf_volume(rig.ap, 1, 10);
    EXPECT_EQ(Step({{1, 1000}}), 600);

    // Removing the rig's own user ends conference 11 for everybody: user 1 is left with the muted
    // one, and user 2 has no setting at all.
    ivpmedia_remove_user_conf_volume(rig.ap, MediaRig::kUserId, 11);
    EXPECT_EQ(volumeOf(1), (UserVolume{0, 0}));
    EXPECT_EQ(volumeOf(2), std::nullopt);
    EXPECT_EQ(Step({{1, 1000}}), 0) << "a muted user stays muted on a new track";

    ivpmedia_remove_user_conf_volume(rig.ap, 1, 12);
    for (int i = 0; i < 20; ++i) Step({});
    EXPECT_EQ(Step({{1, 1000}}), 1000) << "a user without a setting plays at unity";
}

TEST_F(MixerTest, The81stSenderIsDroppedUntilATrackIsFreed) {
    const LogCapture log{4};
    for (std::uint32_t user = 1; user <= 80; ++user) EXPECT_EQ(Step({{user, 10}}), 10);
    EXPECT_EQ(Step({{81, 10}}), 0);
    EXPECT_EQ(log.Count("ap: NO new tracks - all in use!! nbr tracks in use: 80"), 1);
    // Muting user 40 frees its track at once.
    SetVolume(40, 1, 0);
    EXPECT_EQ(Step({{81, 10}}), 10);
}

TEST_F(MixerTest, ATalkerSilentForAMinuteMakesRoomForANewOneAndFindsItsVolumeOnReturn) {
    const LogCapture log{4};
    SetVolume(1, 1, 5000);
    for (std::uint32_t user = 1; user <= 80; ++user) EXPECT_EQ(Step({{user, 10}}), user == 1 ? 5 : 10);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Step({{81, 10}}), 0) << "nobody has been silent for long";
    EXPECT_LE(log.Count("ap: NO new tracks - all in use!!"), 1) << "a line at most every ten seconds";

    clock.Advance(TrackTable::kIdleTrackLifetime);
    EXPECT_EQ(Step({{81, 10}}), 10);
    EXPECT_EQ(Step({{80, 10}, {81, 10}}), 20) << "only the first of the silent ones made room";
    // The volume must be kept by user and not by track, since user 1's first track has been given
    // away.
    EXPECT_EQ(Step({{1, 1000}}), 500) << "on a new track, at the volume of its user";
}

TEST_F(MixerTest, ConferenceLevelsFollowTheAudibleTalkersWhateverOtherCallsDo) {
    MediaRig otherCall;
    SetVolume(1, 10, 10000);
    SetVolume(1, 11, 100);
    for (int i = 0; i < 21; ++i) {
        // If the two calls shared a count of mixes, the level would move twice as often as it
        // should.
        otherCall.Play(5ms);
        // Samples of 0 with an energy of 800 show that the level is taken from the packet's header
        // and not from its sound.
        Step({{1, 0, 800}});
    }
    EXPECT_EQ(ivpmedia_get_conf_audio_level(rig.ap, 10), 600) << "twice halfway to 800";
    EXPECT_EQ(ivpmedia_get_conf_audio_level(rig.ap, 11), 0);
    EXPECT_EQ(ivpmedia_get_conf_audio_level(rig.ap, 99), 0);
    for (int i = 0; i < 20; ++i) Step({});
    EXPECT_EQ(ivpmedia_get_conf_audio_level(rig.ap, 10), 299);
}

TEST_F(MixerTest, PeerToPeerPlaysTheFirstSenderAloneAndUnscaled) {
    ivpmedia_config_transmission(rig.ap, {.force_p2p_audio = true});
    EXPECT_EQ(Step({}), 0);
    SetVolume(1, 1, 5000);
    // User 1 is chosen by key, though user 2 arrived first. Its sample passes untouched: scaling
    // would give -16384 and the mixer's saturation -32767.
    EXPECT_EQ(Step({{2, 77}, {1, -32768}}), -32768);
    EXPECT_EQ(Step({}), 0);
}

TEST_F(MixerTest, CountsAndDumpsWhatArrivesUnlessPaused) {
    Step({{0x0A0B, 1}});
    ivpmedia_pause_incoming_audio_processing(rig.ap);
    EXPECT_EQ(Step({{0x0A0B, 1}}), 0);
    ivpmedia_resume_incoming_audio_processing(rig.ap);
    clock.Advance(3ms);
    // The second packet has the same counter as the first and is the one counted below as dropped,
    // too late and out of order.
    Step({{0x0A0B, 1}, {0x0A0B, 1}});
    Step({});
    Step({});

    std::ostringstream state;
    ivpmedia_write_audio_state(rig.ap, state);
    // The key is the user's number with its bytes reversed: 0x0A0B becomes 0x0B0A0000, printed
    // without the leading zero.
    EXPECT_NE(state.str().find("\nRX Tracks:\n  b0a0000:\n    packets_written: 3\n    packets_read: 0\n"),
              std::string::npos)
        << state.str();

    const auto statistics = rig.Statistics(true);
    // Five steps of 5 ms and the extra 3 ms. Those 3 ms are also the jitter, as they delay the
    // packet after the pause.
    EXPECT_EQ(statistics.statsTimeIntervalInMs, 28U);
    EXPECT_EQ(statistics.packetsIncoming, 3U);
    EXPECT_EQ(statistics.packetsDropped, 1U);
    EXPECT_EQ(statistics.packetsDroppedTooLate, 1U);
    EXPECT_EQ(statistics.packetsDisorderedJitter, 1U);
    EXPECT_EQ(statistics.maxJitter, 3U);
    EXPECT_EQ(statistics.avgJitter, 1000U);
    EXPECT_EQ(statistics.timeMaxBufferContent, 5U);
    EXPECT_EQ(rig.Statistics().packetsIncoming + rig.Statistics().packetsDropped, 0U);
}

}  // namespace
