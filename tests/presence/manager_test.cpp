/*
 * Drives the whole Manager through servers, log-ins, joins and program links, and checks the state
 * it leaves, the reports it makes and both inventory dumps. Most tests start from Populate, which
 * builds one small model, and then compare journal lines, whose order is part of what is checked.
 * Random operations look for states the written cases miss: after each step, two helpers check
 * that links, participants and servers agree with one another and that no removed item stays
 * alive. One test runs the same operations while other threads read the inventory.
 */
#include <random>
#include <thread>
#include <tuple>

#include "model_fixture.h"
#include "support/log_capture.h"

using namespace Presence;
using enum confrequest_t;
using enum Manager::eInventoryFormat;

namespace {

// Ids appear in hexadecimal in keys and journal lines but in decimal in the JSON "id" of a record,
// so Ann is both 1a and 26.
constexpr ParticipantKey kAnn{0x1A};
constexpr ParticipantKey kBob{0x1B};
constexpr ConferenceKey kStage{5};
// The lowest id that counts as a program; one less would be a private conference.
constexpr ConferenceKey kFeed{0x10000};
constexpr ConferenceKey kOtherFeed{0x10001};

// The fixture does not call Populate by itself, so a test can also begin with an empty model. The
// server must come online before Ann logs in, because a plain log-in without its server is
// refused.
struct Model : ModelFixture {
    /// Ann, on server 1, talks on the stage, which a program feeds.
    void Populate() {
        Online(1);
        LogIn(kAnn, 1);
        model->AddConference(kStage, "Stage");
        model->AddConference(kFeed, "Feed");
        model->JoinConference({kAnn, kStage}, TalkAndListen);
        model->LinkConferences({kStage, kFeed}, 6);
    }
};

/// One operation, with ids from few enough values to collide, the boundaries among them.
void ApplyRandomOperation(Manager& model, std::mt19937& random) {
    // Uses the remainder of the raw generator value instead of a standard distribution, whose
    // results differ between libraries, so a seed gives the same steps everywhere.
    const auto pick = [&](std::initializer_list<std::uint32_t> values) {
        return values.begin()[random() % values.size()];
    };
    const auto anyConference = [&] {
        return ConferenceKey{pick({0, 1, 0xFC, 0x8FFF, 0x9000, 0xFFFF, 0x10000, 0xFFFFFFFF})};
    };
    const ParticipantKey who{pick({0, 1, 2, 3, 0xFFFFFFFF})};
    const ServerKey server{pick({0, 1, 2, 0xFFFFFFFF})};
    const ParticipantConfLinkKey member{who, anyConference()};
    // Shares its conference with the membership above, so that joins and program links often meet
    // on the same conference.
    const ConferenceConfLinkKey feed{member.conference, anyConference()};
    // Used as a request, level, volume, event set, vox and status. Several values have no
    // enumerator, and 0xFFFFFFFF turns into -1 as a level and 65535 as a volume.
    const auto value = pick({0, 1, 2, 3, 10, 12, 0x80, 0xFFFFFFFF});
    // Three server parts and three ports make different participants claim the same address often.
    const IVPAddress address{1, 2, static_cast<std::uint16_t>(pick({1, 2, 3})),
                             static_cast<std::uint16_t>(pick({1, 2, 3}))};
    const char* text = std::array{"", "10.0.0.1", "10.0.0.2:7000", "stage"}[random() % 4];
    // Keeps the server part of the address, so that a server brought online in one step can match
    // a log-in in another.
    auto router = address & IVPAddress::RouterMask;

    // Chosen seven times out of eight, so that the model grows between the removals. Listen has an
    // entry of its own because many random request values are not valid.
    const std::function<void()> building[] = {
        [&] { model.ServerOnline(text, router, "", text, server); },
        [&] { model.LoginParticipant(address, who, text, text); },
        [&] { model.LoginParticipantWithServerBypass(address, who, text, text); },
        [&] { model.AppendConference(member.conference, text); },
        [&] { model.JoinConference(member, confrequest_t{value}); },
        [&] { model.JoinConference(member, Listen); },
        [&] { model.LinkConferences(feed, static_cast<int>(value)); },
        [&] { model.SetLinkConferencesIfb(ProgramKey{feed.program.id}, static_cast<int>(value)); },
        [&] { model.SetConferenceVolume(member, static_cast<std::uint16_t>(value), true); },
        [&] { model.IncomingEventsFromParticipant(member, value, ~0U); },
        [&] { model.SetParticipantVox(who, eVoxStatus_t{value}); },
    };
    // Chosen one time out of eight; a single call here can take away a server or conference with
    // all its links.
    const std::function<void()> breaking[] = {
        [&] { model.ServerOffline(server); },   [&] { model.ModifyParticipantStatus(who, clientstatus_t{value}); },
        [&] { model.DeleteParticipant(who); },  [&] { model.LeaveConference(member); },
        [&] { model.UnlinkConferences(feed); }, [&] { model.DeleteConference(member.conference, value % 2 == 0); },
        [&] { model.DeleteCallConferences(); },
    };
    (random() % 8 != 0 ? building[random() % std::size(building)] : breaking[random() % std::size(breaking)])();
    // Nobody reads the journal in the random runs, and it would otherwise grow with every step.
    journal.clear();
}

// A link is known in three places: the manager's collection and its two ends. Both ends must be
// the very objects the manager finds by key, not equal copies, and each must list the link. The
// ASSERT lines leave this function before a null end is used, but the caller runs on.
void ExpectLinksHeldByBothEnds(const TestManager& model) {
    for (const auto& link : model.ParticipantConfLinks().Snapshot()) {
        const auto participant = model.GetParticipant(link->GetKey().participant);
        const auto conference = model.GetConference(link->GetKey().conference);
        ASSERT_TRUE(participant && participant == link->GetParticipant()) << *link;
        ASSERT_TRUE(conference && conference == link->GetConference()) << *link;
        EXPECT_EQ(participant->ConferenceLinks().LookupById(link->GetKey()), link);
        EXPECT_TRUE(conference->HasParticipantConfLink(link)) << *link;
    }
    for (const auto& link : model.ConfConfLinks().Snapshot()) {
        // The program end is looked up as a conference too, since programs live in the same
        // collection.
        for (const auto& end : {link->GetConference(), link->GetProgram()}) {
            ASSERT_TRUE(end && end == model.GetConference(end->GetKey())) << *link;
            EXPECT_TRUE(end->HasConferenceConfLink(link->GetKey())) << *link;
        }
    }
}

// Checks that a server lists only participants who name it as theirs, and that looking up a
// participant's address gives that same participant, so no two stored ones share an address.
void ExpectNothingHeldBeyondTheManager(const TestManager& model) {
    for (const auto& server : model.Servers().Snapshot()) {
        for (const auto& participant : server->Participants().Snapshot()) EXPECT_EQ(participant->GetServer(), server);
    }
    for (const auto& participant : model.Participants().Snapshot()) {
        EXPECT_EQ(model.GetParticipant(participant->GetIVPAddress()), participant);
    }
    // An item that left its collection but is still held somewhere makes the count on the left
    // larger. The check therefore works only while the caller keeps no pointer to a removed item.
    EXPECT_EQ(liveItems, model.Servers().sizeHint() + model.Participants().sizeHint() + model.Conferences().sizeHint() +
                             model.ParticipantConfLinks().sizeHint() + model.ConfConfLinks().sizeHint());
}

// The model is not reset between seeds, so repeating a failure of seed 3 means running seeds 1 and
// 2 first. The first failure ends the run, as HasFailure stays true for the remaining seeds.
TEST_F(Model, RandomOperationsLeaveEachLinkWithBothEndsAndTheManager) {
    std::uint32_t mostLinks = 0;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::mt19937 random{seed};
        for (int step = 0; step < 1000 && !HasFailure(); ++step) {
            SCOPED_TRACE(testing::Message{} << "seed " << seed << ", step " << step);
            ApplyRandomOperation(*model, random);
            ExpectLinksHeldByBothEnds(*model);
            ExpectNothingHeldBeyondTheManager(*model);
            mostLinks = std::max(mostLinks, model->ParticipantConfLinks().sizeHint());
        }
    }
    // Guards against a run in which nearly everything is refused and the checks above have nothing
    // to look at.
    EXPECT_GT(mostLinks, 5U);
}

// One thread per format dumps without pause while this thread alone changes the model.
TEST_F(Model, TheInventoryIsReadBesideAWriter) {
    std::atomic<int> dumps[2] = {0, 0};
    std::vector<std::jthread> readers;
    for (const auto format : {Json, Text}) {
        readers.emplace_back([&, format](const std::stop_token& stop) {
            // The format serves as an index into dumps, so Json and Text must have the values 0
            // and 1.
            for (; !stop.stop_requested(); ++dumps[static_cast<int>(format)]) {
                EXPECT_TRUE(model->Inventory(format).ends_with('\n'));
                std::this_thread::yield();
            }
        });
    }
    std::mt19937 random{1};
    // Goes on past 5000 steps until both readers have made 50 dumps, so that a slow thread start
    // cannot leave the writer running alone.
    for (int step = 0; step < 5000 || dumps[0] < 50 || dumps[1] < 50; ++step) ApplyRandomOperation(*model, random);
    // Destroying a jthread asks it to stop and joins it, so both readers are done before the model
    // is checked.
    readers.clear();
    ExpectLinksHeldByBothEnds(*model);
}

// The fixture's model is replaced by one whose collections have not been created. Operations must
// then log and return an empty result, not crash, and the model must still work once
// CreateCollections has run.
TEST_F(Model, BeforeTheCollectionsExistOperationsLogAndFail) {
    model = std::make_unique<TestManager>();
    LogCapture log;
    EXPECT_FALSE(Online(1));
    EXPECT_FALSE(model->LoginParticipantWithServerBypass(IVPAddress{1}, kAnn, "", ""));
    EXPECT_FALSE(model->AddConference(kStage, ""));
    EXPECT_FALSE(model->JoinConferenceWithImcomplete({kAnn, kStage}, Listen));
    EXPECT_FALSE(model->LeaveConference({kAnn, kStage}));
    EXPECT_TRUE(log.Contains("m_ServerCollection != nullptr"));

    std::mt19937 random{1};
    for (int step = 0; step < 200; ++step) ApplyRandomOperation(*model, random);
    // None of the refused operations may leave an item behind.
    EXPECT_EQ(liveItems, 0);
    EXPECT_FALSE(Manager{}.CreateCollections()) << "an empty factory";
    EXPECT_TRUE(model->CreateCollections() && Online(1));
}

// Both inventories contain the version of each item, so comparing them also shows a change that
// was counted but is otherwise invisible.
TEST_F(Model, AZeroKeyIsRefusedWithNothingStored) {
    Populate();
    const auto before = model->Inventory(Json);
    // Lies within server 1, so the log-ins below cannot fail for want of a server.
    const IVPAddress address{1, 2, 1, 9};
    // The second address belongs to the known server, which could be found by that text; the zero
    // key must be refused even so.
    for (const auto* ip : {"", "10.0.0.1", "10.0.0.9"}) EXPECT_FALSE(model->AddServer({}, "", ip, address, "")) << ip;
    EXPECT_FALSE(model->LoginParticipant(address, {}, "", ""));
    EXPECT_FALSE(model->LoginParticipantWithServerBypass(address, {}, "", ""));
    EXPECT_FALSE(model->AppendConference({}, ""));
    EXPECT_FALSE(model->JoinConferenceWithImcomplete({kAnn, {}}, Listen));
    EXPECT_FALSE(model->LinkConferencesWithIncomplete({kStage, {}}, 0));
    EXPECT_EQ(model->Inventory(Json), before);
}

// Empty sections are still written. Conferences and programs come from one collection but are
// listed apart. An address is one hexadecimal number with 16 bits per group and no leading zeros:
// 1:2:1:1a is 100020001001a.
TEST_F(Model, TheJsonInventoryHasItsMembersInOrder) {
    EXPECT_EQ(
        model->Inventory(Json),
        R"({"servers":{},"conferences":{},"programs":{},"participants":{},"participantLinks":{},"conferenceLinks":{}})"
        "\n");
    Populate();
    EXPECT_EQ(
        model->Inventory(Json),
        R"({"servers":{"1":{"id":1,"dver":0,"name":"router","appVersion":"v1","ivp":"1000200010000",)"
        R"("ip":"10.0.0.1","udpPort":6001,"kvp":{}}},)"
        R"("conferences":{"5":{"id":5,"dver":0,"name":"Stage"}},)"
        R"("programs":{"10000":{"id":65536,"dver":0,"name":"Feed"}},)"
        R"("participants":{"1a":{"id":26,"dver":1,"name":"client_ivr.bp.1","dname":"Ann","ivp":"100020001001a",)"
        R"("status":2,"role":0,"kvp":{},"vox":0,"events":0}},)"
        R"("participantLinks":{"1a-5":{"id":"1a-5","dver":1,"status":2,"call":false,"ifbDim":128,"rmk":false,"events":0}},)"
        R"("conferenceLinks":{"5-10000":{"id":"5-10000","dver":0,"ifbDim":6}}})"
        "\n");
}

// Here the servers come last, and links show volume and mute, which the JSON records do not have.
// Event bits are spelled out: 2 on the link gives T:1, and 0x44 on Ann gives her GPI and GPO.
TEST_F(Model, TheTextInventoryListsEveryItem) {
    Populate();
    model->MuteConference({kAnn, kStage});
    model->IncomingEventsFromParticipant({kAnn, kStage}, 2, ~0U);
    model->SetParticipantEvents(kAnn, 0x44, 0x44);
    EXPECT_EQ(
        model->Inventory(Text),
        "\n\nParticipants (1):\n\t[ part-key[ 1a ] name=client_ivr.bp.1 dname=Ann ivp=1:2:1:1a status=Initializing"
        " type=beltpack vox=unknown events={ 1-GPI:1 1-GPO:1 } role=0 ]"
        "\n\nPrograms (1):\n\t[ prog-key[ 10000 ] name=Feed ]"
        "\n\nConferences (1):\n\t[ conf-key[ 5 ] name=Stage PGM IFB ]"
        "\n\nParticipant-Conf Links (1):\n\t[ link[ part-key[ 1a ] - conf-key[ 5 ] ]"
        " partName=\"client_ivr.bp.1\" confName=\"Stage\" status=2 vol=0 MUTE events={ T:1 } ]"
        "\n\nConf-Conf Links (1):\n\t[ link[ conf-key[ 5 ] - prog-key[ 10000 ] ]"
        " confName=\"Stage\" progName=\"Feed\" ifb=6 ]"
        "\n\nServers (1):\n\t[ server-key[ 1 ] name=\"router\" ivp=1:2:1:0 ip=10.0.0.1:6001 version=v1"
        " status=Connected ]\n");
}

// The journal fixes the order of the teardown: Ann's status first, then each link's status, and
// only then the two ends letting go of it.
TEST_F(Model, AServerGoingOfflineTakesItsParticipantsAndTheirLinks) {
    Populate();
    Online(2);
    LogIn(kBob, 2);
    TakeJournal();
    model->JoinConference({kBob, kStage}, Listen);
    EXPECT_EQ(TakeJournal(), (Lines{"ParticipantConfLink 1b-5 complete", "Participant 1b joined", "Conference 5 member",
                                    "ParticipantConfLink 1b-5 status"}));
    // Conference 6 does not exist, so when Ann goes this link reports its status but no leaving or
    // left line.
    model->JoinConferenceWithImcomplete({kAnn, ConferenceKey{6}}, Listen);
    EXPECT_TRUE(model->HasConnectedServers());
    // Taken after the incomplete link is made, which is therefore among the four items that must
    // disappear.
    const int before = liveItems;

    EXPECT_TRUE(model->ServerOffline("10.0.0.1"));
    EXPECT_EQ(TakeJournal(), (Lines{"Participant 1a status", "ParticipantConfLink 1a-5 status",
                                    "Participant 1a leaving", "Conference 5 left", "ParticipantConfLink 1a-6 status"}));
    EXPECT_EQ(liveItems, before - 4) << "the server, Ann and her two links";
    EXPECT_TRUE(model->IsTalking(kBob)) << "listening counts";
    EXPECT_FALSE(model->HasConnectedServers()) << "it takes two";
    EXPECT_FALSE(model->ServerOffline("10.0.0.1"));
}

// Ann moves from server 1 to server 2, and Bob to an address whose server never came online.
// Neither may go down with server 1 any more, and Ann keeps her link to the stage through the
// move.
TEST_F(Model, AParticipantWhoLogsInElsewhereLeavesTheOldServer) {
    Populate();
    Online(2);
    LogIn(kBob, 1);
    EXPECT_TRUE(LogIn(kAnn, 2));
    EXPECT_TRUE(model->LoginParticipantWithServerBypass({1, 2, 3, 1}, kBob, "", "")) << "on a server not yet known";

    model->ServerOffline(ServerKey{1});
    EXPECT_TRUE(model->GetParticipantConfLink({kAnn, kStage}) && model->GetParticipant(kBob));
    model->ServerOffline(ServerKey{2});
    EXPECT_FALSE(model->GetParticipant(kAnn));
}

// The address held by Ann decides: logging Bob in there returns a result, yet no participant is
// stored under his key.
TEST_F(Model, ALogInNeedsItsServerAndAFreeAddress) {
    EXPECT_FALSE(LogIn(kAnn, 1));
    Online(1);
    EXPECT_TRUE(LogIn(kAnn, 1, "client_ivr.rksip.1"));
    EXPECT_EQ(model->GetParticipant(kAnn)->GetStatus(), clientstatus_t::Online) << "an RK port does not initialize";
    EXPECT_TRUE(model->LoginParticipant({1, 2, 1, kAnn.id}, kBob, "", ""));
    EXPECT_FALSE(model->GetParticipant(kBob));
}

// A missing port gives 6001, an empty one 0, and text after a second colon is ignored. The port
// keeps 16 bits: 70000 - 65536 = 4464.
TEST_F(Model, AServersAddressIsSplitWhenCreated) {
    const std::pair<const char*, int> cases[] = {{"h:7000", 7000}, {"h", 6001},       {"h:", 0},
                                                 {"h::7000", 0},   {"h:70000", 4464}, {"h:7000:9", 7000}};
    for (const auto& [text, port] : cases) {
        const auto server = model->AddServer(ServerKey{1}, "", text, {}, "");
        EXPECT_EQ(server->GetIPAddress(), "h") << text;
        EXPECT_EQ(server->GetUDPPort(), port) << text;
        // Removed each round, because a server that is already known would keep its old port.
        EXPECT_TRUE(model->DeleteServer("h"));
    }
    auto address = IVPAddress::LoopbackAddress;
    EXPECT_TRUE(model->ServerOnline("", address, "", "", ServerKey{1}));
    EXPECT_EQ(Printed(address), "0:0:1:0");
}

TEST_F(Model, AKnownServerTakesTheNewAddressesAsTheyAreAndKeepsItsPort) {
    // Found by its key, and then by the address text under another key.
    const std::tuple<ServerKey, const char*, IVPAddress> updates[] = {
        {ServerKey{1}, "10.0.0.7:7000", {1, 2, 7, 0}},
        {ServerKey{9}, "10.0.0.7:7000", {1, 2, 8, 0}},
        {ServerKey{1}, "10.0.0.7", {1, 2, 8, 0}},
    };
    Online(1);
    TakeJournal();
    for (const auto& [key, text, address] : updates) {
        SCOPED_TRACE(text);
        const auto server = model->AddServer(key, "other", text, address, "v2");
        ASSERT_EQ(server, model->GetServerFromId(ServerKey{1}));
        EXPECT_EQ(server->GetIPAddress(), text);
        EXPECT_EQ(server->GetIVPAddress(), address);
        EXPECT_EQ(server->GetUDPPort(), 6001);
        EXPECT_EQ(server->GetName(), "router");
    }
    EXPECT_EQ(TakeJournal(), (Lines{"Server 1 ivp", "Server 1 ip", "Server 1 ivp", "Server 1 ip"}));
    EXPECT_FALSE(model->GetServerFromId(ServerKey{9}));
}

// The static ids stay when empty; 0xFD and the private 0x9000 go with their last member. Joining
// with Leave takes Ann out as a real leave would, which makes Bob the last one.
TEST_F(Model, TheLastToLeaveDeletesAConferenceUnlessItIsStatic) {
    Populate();
    LogIn(kBob, 1);
    const std::pair<std::uint32_t, bool> cases[] = {{0x10, true}, {0xFD, false}, {0x8FFF, true}, {0x9000, false}};
    for (const auto& [id, stays] : cases) {
        const ConferenceKey key{id};
        model->AddConference(key, "");
        for (const auto who : {kAnn, kBob}) model->JoinConference({who, key}, Monitor);
        EXPECT_FALSE(model->JoinConference({kAnn, key}, confrequest_t{5}));
        model->JoinConference({kAnn, key}, Leave);
        EXPECT_EQ(model->GetConference(key)->GetParticipants().size(), 1U);
        EXPECT_TRUE(model->LeaveConference({kBob, key}));
        EXPECT_EQ(model->GetConference(key) != nullptr, stays) << id;
    }
}

// Levels 0 and 0x80 mean no dimming, while the others tried, even -1, count as an IFB.
TEST_F(Model, AConferenceKnowsItsProgramsAndTakesItsLinksWhenRemoved) {
    Populate();
    // Held on purpose: it lets the end of the test ask the removed conference whether it let go of
    // its program.
    const auto stage = model->GetConference(kStage);
    for (const auto& [level, dims] : {std::pair{0, false}, {0x81, true}, {0x80, false}, {-1, true}}) {
        model->SetLinkConferencesIfb(ProgramKey{kFeed.id}, level);
        EXPECT_EQ(stage->IsProgramIFB(), dims) << level;
    }
    // The feed cannot be deleted in this way while the stage is still linked to it.
    EXPECT_FALSE(model->DeleteConference(kFeed, false));
    EXPECT_TRUE(stage->IsProgramAssigned());

    // Renames the stage. DeleteCallConferences then takes it and leaves the feed; program links go
    // first, then members, then the conference itself.
    model->AppendConference(kStage, "ann.bob");
    TakeJournal();
    model->DeleteCallConferences();
    EXPECT_EQ(TakeJournal(),
              (Lines{"Conference 5 unlinked", "Conference 10000 unlinked", "ParticipantConfLink 1a-5 status",
                     "Participant 1a leaving", "Conference 5 left", "Conference 5 torn down"}));
    EXPECT_FALSE(stage->IsProgramAssigned() || model->GetConference(kStage));
    EXPECT_TRUE(model->GetConference(kFeed));
}

// Ann listens to two programs and Bob to one of them. Volume and mute set on one feed reach both
// of Ann's program links, but neither her stage link nor Bob's.
TEST_F(Model, VolumeAndMuteOfAProgramActOnAllProgramsOfThatParticipant) {
    Populate();
    LogIn(kBob, 1);
    model->AddConference(kOtherFeed, "");
    for (const auto who : {kAnn, kBob}) model->JoinConference({who, kFeed}, Listen);
    const auto other = model->JoinConference({kAnn, kOtherFeed}, Listen);
    TakeJournal();

    model->SetConferenceVolume({kAnn, kFeed}, 200, true);
    model->MuteConference({kAnn, kFeed});
    // The dim volume is the exception and changes only the link that is named.
    model->SetDimProgramVolume({kAnn, kFeed}, 50);
    EXPECT_EQ(TakeJournal(), (Lines{"ParticipantConfLink 1a-10000 volume", "ParticipantConfLink 1a-10001 volume",
                                    "ParticipantConfLink 1a-10000 mute", "ParticipantConfLink 1a-10001 mute",
                                    "ParticipantConfLink 1a-10000 volume"}));
    // A muted link reads as 0 but remembers its level, so unmuting brings 200 back.
    EXPECT_EQ(other->GetVolume(), 0);
    model->UnMuteConference({kAnn, kFeed});
    EXPECT_EQ(other->GetVolume(), 200);
}

// A signal needs a link, so Bob's call is refused until he has joined. The participant passed to
// the caller queries is the one left out: Ann sees Bob calling, Bob sees nobody.
TEST_F(Model, SignalsAreSeenByTheOtherMembers) {
    Populate();
    LogIn(kBob, 1);
    EXPECT_FALSE(model->IncomingCallFromParticipant({kBob, kStage}, true));
    const auto link = model->JoinConference({kBob, kStage}, Monitor);
    model->IncomingCallFromParticipant({kBob, kStage}, true);
    EXPECT_EQ(model->GetConference(kStage)->GetCallers(kAnn), std::vector{kBob});
    EXPECT_FALSE(model->GetConference(kStage)->HasCallerOtherParticipants(kBob));

    std::uint32_t changed = 0;
    // Of the value 3 only the bit in the mask 2 is taken, and changed reports just that bit.
    model->IncomingEventsFromParticipant({kBob, kStage}, 3, 2, &changed);
    EXPECT_EQ(changed, 2U);
    EXPECT_TRUE(model->GetParticipant(kAnn)->HasExternalTalkEvent());
    EXPECT_FALSE(model->GetParticipant(kAnn)->HasExternalControlEvent() ||
                 link->GetParticipant()->HasExternalTalkEvent());
}

}  // namespace
