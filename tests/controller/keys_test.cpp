/*
 * Checks the key panel with its channel keysets, reply keyset and matrix buttons, and also the
 * role reader, the hash and the UTF-8 decoder. The fixture is the receiver of its own panel's
 * commands: it writes each one as a short piece of text, and Take returns the text so far and
 * clears it. An expected string is thus the complete, ordered list of commands since the last
 * Take, and a command too many fails as surely as a missing one. Every panel test starts with
 * three channels on conferences 10, 11 and 12, all with priority 5.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "controller/city_hash.h"
#include "controller/keys/key_panel.h"
#include "controller/utf8.h"
#include "foundation/strings.h"
#include "support/stepped_time.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

constexpr GlobalKey kFirst = 0x10000000;

struct Keys : testing::Test, KeyCommands {
    Keys() {
        panel.SetMode({1});
        TVNRole role;
        for (int i = 0; i < 3; ++i) {
            panel.CreateKey(0, kFirst + i);
            role.keysets.push_back({.autoListen = false, .conferenceId = 10 + i, .priority = 5});
        }
        panel.ApplyRole(role, true, true);
        // Drops the commands that applying the role has caused.
        Take();
    }

    // Status commands read "10=3" for conference 10 and status 3; volume commands read "10:700/3"
    // for volume 700 at priority 3.
    void updateConference(long id, int status) override { sent << id << "=" << status << " "; }
    void setVolumeOnConference(long id, int volume, int priority) override {
        sent << id << ":" << volume << "/" << priority << " ";
    }
    bool sendConferenceCallSignal(long id, int on) override { return Note("call", id, on); }
    bool sendConferenceEventSignal(long id, int event, int on) override {
        return Note(event == 1 ? "one" : "two", id, on);
    }
    bool sendConferenceRMKSignal(long id) override { return Note("rmk", id, 1); }
    // Shows the low four bits of the top key between the arrows that are available, then its
    // state: "<1>s4" is key 1 in state 4 with callers on both sides.
    void OnChannelReplyEvent(const ReplyDisplay& d) override {
        sent << (d.previousAvailable ? "<" : "") << (d.topKey & 0xF) << (d.nextAvailable ? ">" : "") << "s"
             << d.topState << " ";
    }

    // Reports success each time, so the panel treats every signal as sent.
    bool Note(const char* what, long id, int on) {
        sent << what << id << (on != 0 ? "+ " : "- ");
        return true;
    }
    std::string Take() { return Trim(std::exchange(sent, {}).str()); }
    ChannelKeyset& Key(int index) { return *panel.getChannel(kFirst + index); }

    ManualClock clock;
    // Declared before the panel, which writes to it through the fixture, and so destroyed after
    // it.
    std::ostringstream sent;
    KeyPanel panel{*this};
};

TEST_F(Keys, PressesBecomeCommandsAndAConferenceIsRememberedAcrossAReset) {
    const std::pair<int, bool> presses[] = {{1, true}, {1, true},  {2, true}, {1, false}, {4, true},
                                            {6, true}, {7, false}, {7, true}, {3, true},  {1, true}};
    // Ten presses give only seven commands, so the string also pins down which of them must stay
    // silent.
    for (const auto& [action, on] : presses) Key(0).updateKey(action, on);
    EXPECT_EQ(Take(), "10=3 10=2 10=1 call10+ two10+ rmk10+ 10=2");

    // The reset leaves the conference with status 0. Given the same conference again, the key
    // returns to status 2, where the presses had left it.
    Key(0).reset();
    Key(0).setConference(10, false);
    Key(0).refreshConferenceStatus();
    EXPECT_EQ(Take(), "10=0 10=3 10=2");

    panel.cleanupState();
    // Both keys now go through the same steps, but this one, whose label is just an "@" between
    // spaces, sends nothing for conference 11. After the cleanup key 0 starts at status 1 instead
    // of its remembered 2.
    Key(1).setLabel(U" @ ");
    for (const int index : {0, 1}) {
        Key(index).setConference(10 + index, true);
        Key(index).refreshConferenceStatus();
    }
    EXPECT_EQ(Take(), "10=1");
}

TEST_F(Keys, ALockedPriorityYieldsOnlyToAVolumeChange) {
    // Asked with true, the locked priority reads 128 + 5 = 133. The refused change sends no
    // command, while the volume change carries its own priority 3 through.
    EXPECT_EQ(Key(0).getCurrentPriority(true), 133);
    EXPECT_FALSE(Key(0).setCurrentPriority(3, true, false));
    Key(0).setCurrentVolume(700, 3);
    EXPECT_EQ(Key(0).getCurrentPriority(false), 3);
    EXPECT_EQ(Take(), "10:700/3");
}

TEST_F(Keys, CallersQueueOnTheReplyKeyAndLeaveTenSecondsAfterTheirCall) {
    auto& reply = *panel.getReplyKeyset();
    // Key 1 calls twice but is queued once: stepping on from it leads to key 2, and there the
    // queue ends.
    for (const int caller : {0, 1, 2, 1}) Key(caller).setIndicator(EKeyIndicator_Call, 1, 0);
    EXPECT_EQ(Take(), "0s2 0>s2 0>s2 0>s2");

    // The third step forward finds no further caller and shows nothing, so four steps give three
    // displays.
    for (const int step : {1, 1, 1, -1}) reply.changePosition(step);
    EXPECT_EQ(Take(), "<1>s2 <2s2 <1>s2");

    reply.activate(true);
    EXPECT_EQ(reply.getIndicatorState(0), 3);
    reply.activate(false);
    EXPECT_EQ(Take(), "11=3 11=0 <1>s4");

    // At exactly ten seconds nobody leaves yet; the time has to be exceeded.
    clock.Advance(10s);
    reply.periodicAction();
    EXPECT_EQ(Take(), "");
    clock.Advance(1s);
    reply.periodicAction();
    // One caller more than the queue still holds: "0s0" is the display of the empty queue, and
    // removing from that shows nothing.
    for (int i = 0; i < 3; ++i) reply.removeAt(-1);
    EXPECT_EQ(Take(), "<2s2 0s2 0s0");

    // The operator's own call comes back as an indication.
    Key(0).updateKey(EKeyIndicator_Call, true);
    Key(0).setIndicator(EKeyIndicator_Call, 1, 0);
    EXPECT_EQ(Take(), "call10+");
}

TEST_F(Keys, TheReplyKeysetOutlivesAReturnToMatrixButtons) {
    auto* const reply = panel.getReplyKeyset();
    Key(0).setIndicator(EKeyIndicator_Call, 1, 0);
    EXPECT_EQ(Take(), "0s2");

    panel.SetMode({AppMode::kMatrix});
    EXPECT_EQ(panel.getReplyKeyset(), reply);
    EXPECT_EQ(reply->getIndicatorState(0), 2) << "its callers are kept";
    Key(1).setIndicator(EKeyIndicator_Call, 1, 0);
    EXPECT_EQ(Take(), "0>s2");

    panel.SetMode({2});
    EXPECT_EQ(panel.getReplyKeyset(), reply);
    EXPECT_EQ(reply->getIndicatorState(0), 0) << "a mode with channels starts it afresh";
}

TEST_F(Keys, KeysFromBit31OnComeFirstInKeyOrder) {
    // Keys order as signed numbers: 0x90000001 and 0xF0000000 are negative, and so come before 0x10000005.
    KeyPanel keys{*this};
    keys.SetMode({1});
    for (const GlobalKey key : {0x10000005U, 0xF0000000U, 0x90000001U}) ASSERT_TRUE(keys.CreateKey(0, key));
    TVNRole role;
    role.keysets = {{.conferenceId = 20}, {.conferenceId = 21}};
    // As signed numbers 0x90000001 is -1879048191 and 0xF0000000 is -268435456, so they take
    // conferences 20 and 21 in that order. No keyset is left for 0x10000005, which stays the next
    // one available.
    keys.ApplyRole(role, false, false);
    EXPECT_EQ(keys.getChannel(0x90000001)->getConference(), 20);
    EXPECT_EQ(keys.getChannel(0xF0000000)->getConference(), 21);
    EXPECT_EQ(keys.getNextKeysetAvailable(), keys.getChannel(0x10000005));

    keys.getChannel(0x10000005)->setConference(30, false);
    Take();
    keys.ResetKeys();
    EXPECT_EQ(Take(), "20=0 21=0 30=0");
}

TEST_F(Keys, AMatrixKeyDerivesItsStateFromTheIndicatorsOfBothButtons) {
    // Creates buttons 4 and 5 as one pair, which is why 5 cannot be created afterwards.
    ASSERT_TRUE(panel.CreateKey(0, 4));
    EXPECT_FALSE(panel.CreateKey(0, 5));
    auto& first = *panel.getButton(4);
    auto& second = *panel.getButton(5);
    // The type is read from the second button and the rest from the first, so a change made on
    // either has to show through the other.
    const auto state = [&] {
        return std::array<int, 5>{second.getIntercomType(), first.getIntercomState(-1), first.isFlashing(),
                                  first.getIntercomFlashRate(-1), first.isMuteRelayEnabled()};
    };

    first.setIndicator(2, 0x21, 15);
    second.setIndicator(2, 0, 15);
    second.setIndicator(0, 0, 15);
    EXPECT_EQ(state(), (std::array{1, 0, 0, 0, 1}));
    second.setIndicator(1, 1, 4);
    EXPECT_EQ(state(), (std::array{3, 1, 1, 4, 1}));
    // A rate of 15 stops the flashing but does not replace the stored rate, which stays 4 even
    // after the reset below.
    first.setIndicator(0, 0, 0);
    first.setIndicator(1, 1, 15);
    EXPECT_EQ(state(), (std::array{2, 1, 0, 4, 0}));

    first.setLabel(U" PGM ");
    second.setIndicator(8, 70, 1);
    second.setIndicator(3, 2, 15);
    second.setIndicator(4, 9, 2);
    EXPECT_EQ(second.getLabel(), U"PGM");
    EXPECT_EQ((std::array{first.getCurrentVolume(), first.getIntercomState(3), first.getIntercomState(4),
                          first.getIntercomState(12)}),
              (std::array{70, 2, 9, 0}));

    first.reset();
    EXPECT_EQ(state(), (std::array{0, 0, 0, 4, 0}));
    EXPECT_EQ(first.getIntercomState(4), -1);

    // A new pair takes the place of this one's first button.
    ASSERT_TRUE(panel.CreateKey(0, 3));
    // Button 4 now belongs to the pair 3 and 4, so a volume set on button 5 no longer shows there
    // and it reads -1. It has to be fetched from the panel again, as the earlier reference does
    // not stand for the new button.
    second.setIndicator(8, 5, 1);
    EXPECT_EQ(second.getCurrentVolume(), 5);
    EXPECT_EQ(panel.getButton(4)->getCurrentVolume(), -1);
}

TEST(Role, TakesWhatIsWellFormed) {
    TVNRole role;
    // Only the last two of seven entries are taken; the others lack an object, a key list or a
    // usable connection number. In the first one taken, the quoted "false" and "2" have the wrong
    // type and leave the defaults true and -1. Of its keys, index 4 is out of range, "talk" is not
    // a known spelling, and for index 2 the later RMK replaces Talk.
    role.readFromJson(R"({"type":"RK-TVN","settings":{"keysets":[
        7, {"connections":[{"res":"/connections/1"}]}, {"connections":[],"keys":[]}, {"connections":[3],"keys":[]},
        {"connections":[{"res":"x"}],"keys":[]},
        {"connections":[{"res":"/api/connections/17/x"}],"isAutoListen":"false","priority":"2","keys":[5,
            {"keyIndex":4,"type":"Talk"},{"keyIndex":0,"type":"talk"},{"keyIndex":2,"type":"Talk"},{"keyIndex":2,"type":"RMK"}]},
        {"connections":[{"res":"connections/ 8"}],"isAutoListen":false,"priority":2,"keys":[]}]}})");
    // Text that cannot be parsed leaves the role as it was, whereas a valid role without settings,
    // read further down, empties it.
    role.readFromJson("not JSON");

    ASSERT_EQ(role.keysets.size(), 2U);
    const auto summary = [](const TVNRole::Keyset& k) {
        return std::tuple{k.conferenceId, k.autoListen, k.priority, k.keys};
    };
    EXPECT_EQ(summary(role.keysets[0]), std::tuple(17, true, -1, KeyTypes{{{}, {}, EKeyIndicator_RMK}}));
    EXPECT_EQ(summary(role.keysets[1]), std::tuple(8, false, 2, KeyTypes{}));

    role.readFromJson(R"({"type":"RK-TVN"})");
    EXPECT_TRUE(role.keysets.empty());
}

TEST(CityHash, GivesTheValuesOfRelease10) {
    auto rows = TokeniseStr(FileText(TestsPath("data/cityhash64-1.0.tsv")), "\n");
    // Drops the piece after the final line break; on an empty row substr(17) would throw.
    rows.pop_back();
    // Keeps the test from passing on an empty or cut-off table.
    ASSERT_GT(rows.size(), 10U);
    // A row is 16 hex digits, one separator and then the text to hash, which starts at offset 17.
    for (const auto& row : rows) EXPECT_EQ(CityHash64(row.substr(17)), AsUnsigned64(row.substr(0, 16), 16)) << row;
}

TEST(Utf8, SkipsWhatIsIllFormed) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA4"), U"a\u00E9\u20AC\U0001F3A4");
    // In order: a stray continuation byte, a lead byte without its continuation, an overlong form,
    // a surrogate, a byte that is never valid, a value above U+10FFFF and a sequence cut off by
    // the end. After the lone lead byte the "q" must survive, so only the bad byte is skipped.
    EXPECT_EQ(DecodeUtf8("\x80p\xC3q\xC0\x80r\xED\xA0\x80s\xFF\xF4\x90\x80\x80t\xE2\x82"), U"pqrst");
}

}  // namespace
