/*
 * Exercises the presence model directly, without a network. A recording connection takes the place
 * of the link to the server and keeps the frames and mixer volumes that the model hands it, while
 * the event bus collects connection commands as lines of text. Tests log a local participant in,
 * add remote ones and conferences, and compare what was recorded. Delayed reports depend on a
 * stepped clock, so they appear when a test moves time on.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "bridge/presence/manager.h"
#include "bridge/presence/participant.h"
#include "client/events/connection_bus_events.h"
#include "client/task/client_task.h"
#include "datalink/data_endpoint.h"
#include "datalink/ivp_data_connection.h"
#include "messages/data_frame.h"
#include "messages/list_items.h"
#include "messages/value_messages.h"
#include "support/hex.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"

using namespace std::chrono_literals;
using namespace Presence;
using enum confrequest_t;
using enum IClientCommandIF::ConnectionType;

namespace {

using Lines = std::vector<std::string>;

constexpr ParticipantKey kOwn{42};
constexpr ParticipantKey kBob{5};
constexpr ParticipantKey kEve{6};
constexpr ConferenceKey kStage{9};
constexpr ConferenceKey kFeed{0x10001};
constexpr IVPAddress kRouter{1, 2, 3, 0};
constexpr int kConnectionId = 3;

// Combining with OR works because the router's last part is 0; a key must fit into that part. Bob,
// key 5, gets 1:2:3:5.
constexpr IVPAddress AddressOf(ParticipantKey key) {
    return IVPAddress{kRouter.value | key.id};
}

// Encodes the entire frame with its addresses, so comparisons also check who sends to whom. By
// default the local participant writes to the router.
std::string Frame(const CVsMessage& message, IVPAddress to = kRouter, IVPAddress from = AddressOf(kOwn)) {
    return Hex(IVP_DataFrame{from, to, message});
}

// Lets the tests state commands by number. Should the enumeration be renumbered, they would fail
// instead of following it.
CVsMessage::Command Code(int number) {
    return static_cast<CVsMessage::Command>(number);
}

// A list of exactly one frame, so a comparison with it also shows that no second report was sent.
Lines VolumeReport(unsigned volume) {
    return {Frame(CVsMsg8_4{Code(21000), kStage.id, volume})};
}

struct RecordingConnection final : IvpDataConnection {
    explicit RecordingConnection(CDataEndPoint& endpoint) : IvpDataConnection(endpoint, 1, nullptr) {}

    // Nothing leaves the process. Returning the full size tells the caller that everything was
    // sent.
    int Send(ByteSpan message) override {
        sent.push_back(Hex(message));
        return static_cast<int>(message.size());
    }

    // Ignores the conference and overwrites the previous value, so a test sees the final volume of
    // each source and not the steps towards it.
    void SetVolumeForIncomingUser(ParticipantKey user, ConferenceKey /*conference*/, std::int16_t volume) override {
        volumes[user.id] = volume;
    }

    Lines sent;
    std::map<std::uint32_t, int> volumes;  ///< The last one for each source.
};

struct ClientModel : testing::Test {
    using Volumes = decltype(RecordingConnection::volumes);

    ClientModel() {
        bus->DelayedStart(CLASS_IP);
        // The bus hands the list back to Record as an untyped pointer, so it must be a Lines, the
        // type that Record casts it to.
        bus->RegisterEvent(fcEventIP::connectionCommand, "links", CLASS_IP, Record, events);
        auto router = kRouter;
        // A log-in fails while no server is on-line, so the fixture provides one, with key 7, from
        // the start.
        model.ServerOnline("10.0.0.1", router, "", "", ServerKey{7});
    }

    static void Record(const std::shared_ptr<void>& lines, const fcEvent& event) {
        // A reference cast throws on an event of another class instead of writing a wrong line.
        const auto& link = dynamic_cast<const CConferenceConnectionEvent&>(event);
        std::ostringstream text;
        text << "command " << static_cast<int>(link.subclass) << " on " << link.connectionId << ": "
             << link.participantLink.participant.id << " in " << link.GetConference().id << " = " << link.firstValue;
        static_cast<Lines*>(lines.get())->push_back(text.str());
    }

    bool LogIn(const char* name = "ann", IClientCommandIF::ConnectionType type = ConnectionType_User,
               ParticipantKey key = kOwn) {
        // The address is that of kOwn whatever key is passed, which allows a log-in under a
        // different key or under none.
        const IClientTask task{{.connectionType = type, .userName = name, .displayName = "Ann", .userId = key.id}};
        return model.LoginParticipant(AddressOf(kOwn), connection, task);
    }

    void Announce(ParticipantKey key) { model.LoginRemoteParticipant(AddressOf(key), key, "remote", "Remote"); }

    /// On the stage: the local participant, Bob who talks and Eve who monitors.
    void FillStage() {
        LogIn();
        model.AppendConference(kStage, "Stage");
        // Bob joins before the local participant and Eve after, so volumes must be set both for
        // members already there and for those who come later.
        for (const auto& [who, request] : {std::pair{kBob, TalkAndListen}, {kOwn, TalkAndListen}, {kEve, Monitor}}) {
            Announce(who);
            model.JoinConference({who, kStage}, request);
        }
    }

    // Returns true when the link was put aside to wait, and false when it need not wait because
    // both ends exist, or cannot because the conference has no key.
    bool Wait(ParticipantKey who, ConferenceKey conference, confrequest_t request) {
        return model.AddToIncompletePartConfLink(kConnectionId, ConferenceCommandFor(NumberOf(request)), request,
                                                 {who, conference});
    }

    // The 6 is the dim level that GetIFBDimLevel returns once the link is made.
    bool Wait(ConferenceKey conference, ConferenceKey program) {
        return model.AddToIncompleteConfConfLink(kConnectionId, eIVPSubclass::ConferencesLinked,
                                                 {{conference, program}, 6, 1});
    }

    std::string Inventory() const {
        std::ostringstream text;
        model.PrintInventoryOn(text, false, Manager::eInventoryFormat::Text);
        return text.str();
    }

    Lines TakeEvents() {
        // Events stay queued until they are dispatched here; without this step the list would
        // remain empty.
        bus->DispatchQueued(CLASS_IP);
        return std::exchange(*events, {});
    }

    // Needs a connection, as does TakeVolumes, so neither may be called once a test has reset the
    // pointer.
    Lines TakeSent() { return std::exchange(connection->sent, {}); }
    Volumes TakeVolumes() { return std::exchange(connection->volumes, {}); }
    // The participant must be in the model, because the result is used without a check.
    bool IsLocal(ParticipantKey key) const { return IClient::AsClient(model.GetParticipant(key))->IsLocal(); }

    // Members are destroyed from the last to the first: the model goes before the connection, the
    // event bus and the scheduler that it works with.
    SteppedScheduler time;
    ScopedSingleton<fcEventManager> bus;
    std::shared_ptr<Lines> events = std::make_shared<Lines>();
    CDataEndPoint endpoint;
    std::shared_ptr<RecordingConnection> connection = std::make_shared<RecordingConnection>(endpoint);
    IClient::Manager model;
};

TEST_F(ClientModel, ANewModelTakesALogInOfAnyConnectionType) {
    const std::pair<IClientCommandIF::ConnectionType, const char*> cases[] = {
        {ConnectionType_User, "client_ivr.ann"},
        {ConnectionType_KalimarChannel, "channel_ivr.ann"},
        {ConnectionType_Partyline, "ann"}};
    // The type chooses the prefix of the name, and Partyline adds none. Deleting the participant
    // lets the next type start without it.
    for (const auto& [type, name] : cases) {
        ASSERT_TRUE(LogIn("ann", type));
        EXPECT_EQ(model.GetParticipant(kOwn)->GetName(), name);
        EXPECT_TRUE(IsLocal(kOwn));
        model.DeleteParticipant(kOwn);
    }
    EXPECT_EQ(connection.use_count(), 1) << "the model does not keep the connection alive";
}

TEST_F(ClientModel, ALogInCountsWhenAnotherKeyHoldsTheAddressAndFailsWithoutAKeyOrServer) {
    // Puts Bob at the address that LogIn uses, so the log-in below meets a foreign key there. It
    // succeeds, yet makes neither of them local.
    model.LoginRemoteParticipant(AddressOf(kOwn), kBob, "", "");
    LogCapture log;
    EXPECT_TRUE(LogIn()) << "another key holds the address";
    EXPECT_TRUE(log.Contains("vanished after login."));
    EXPECT_FALSE(IsLocal(kBob));
    EXPECT_FALSE(model.GetParticipant(kOwn));
    // An empty key is refused although the server is on-line; the next log-in has a key and fails
    // for want of a server.
    EXPECT_FALSE(LogIn("ann", ConnectionType_User, ParticipantKey{}));

    model.ServerOffline(ServerKey{7});
    EXPECT_FALSE(LogIn());
    Announce(kOwn);
    EXPECT_FALSE(IsLocal(kOwn)) << "no connection stayed queued";
}

TEST_F(ClientModel, AMemberWhoBecomesLocalHearsThoseWhoJoinLater) {
    model.AppendConference(kStage, "Stage");
    for (const auto who : {kOwn, kBob}) Announce(who);
    // The volume is set while this participant is still remote. It must survive the log-in, for
    // Bob's later join is played at 300.
    model.JoinConference({kOwn, kStage}, Listen)->SetVolume(300, false);
    ASSERT_TRUE(LogIn());
    model.JoinConference({kBob, kStage}, TalkAndListen);
    EXPECT_EQ(TakeVolumes(), (Volumes{{kBob.id, 300}}));
}

TEST_F(ClientModel, WaitingJoinsReportTheLastRequestedStatusWhenTheirEndsArrive) {
    for (const auto who : {kOwn, kBob}) Announce(who);
    // Two requests for one link: the later one replaces the earlier, hence the single event with
    // 2, TalkAndListen.
    EXPECT_TRUE(Wait(kOwn, kStage, Monitor) && Wait(kOwn, kStage, TalkAndListen));
    EXPECT_TRUE(Wait(kBob, kStage, Listen) && Wait(kEve, kStage, Monitor) && Wait(kBob, ConferenceKey{10}, Listen));
    // A call signal waits beside Bob's join instead of replacing it. When the stage appears both
    // are carried out: the join gives an event, and the signal makes him a caller.
    EXPECT_TRUE(model.AddToIncompletePartConfLink(kConnectionId, eIVPSubclass::CallSignalOn, {kBob, kStage}));
    EXPECT_FALSE(Wait(kOwn, {}, Listen));

    const auto stage = model.AppendConference(kStage, "Stage");
    // Bob comes first although the other join was requested earlier. Command 7 belongs to Listen,
    // 9 to TalkAndListen and 8, below, to Monitor.
    EXPECT_EQ(TakeEvents(), (Lines{"command 7 on 3: 5 in 9 = 3", "command 9 on 3: 42 in 9 = 2"}));
    EXPECT_EQ(stage->GetCallers(kOwn), std::vector{kBob});
    // Her link was waiting for the participant, not the conference, so it is her arrival that
    // completes it.
    Announce(kEve);
    EXPECT_EQ(TakeEvents(), Lines{"command 8 on 3: 6 in 9 = 1"});
    EXPECT_EQ(stage->GetParticipants().size(), 3U);
    EXPECT_FALSE(Wait(kEve, kStage, Listen)) << "both ends exist";
    // What remains is Bob's join to conference 10, printed in hexadecimal as a.
    EXPECT_TRUE(Inventory().ends_with("Links (1):\n\t conf-key[ a ]\n\nIncomplete Conf-Conf Links (0):\n\n"));
}

TEST_F(ClientModel, AWaitingProgramLinkIsMadeOnceWhicheverEndComesLast) {
    for (const auto& [first, last] : {std::pair{kStage, kFeed}, {kFeed, kStage}}) {
        EXPECT_TRUE(Wait(kStage, kFeed));
        model.AppendConference(first, "");
        // One end is not enough, so nothing may be reported yet.
        EXPECT_EQ(TakeEvents(), Lines{});
        model.AppendConference(last, "");
        EXPECT_EQ(TakeEvents(), Lines{"command 17 on 3: 0 in 9 = 0"});
        EXPECT_EQ(model.GetConfConfLink({kStage, kFeed})->GetIFBDimLevel(), 6);
        model.ResetPresenceModel();
    }
    // A conference linked to itself has both ends in one arrival, and must still give one event
    // instead of two.
    Wait(kFeed, kFeed);
    model.AppendConference(kFeed, "");
    EXPECT_EQ(TakeEvents().size(), 1U);
}

TEST_F(ClientModel, WhatIsWithdrawnWhileItWaitsLeavesNoGhost) {
    // Three ways to withdraw both waiting links: leaving, deleting the participant, and a full
    // reset. The first two still have to unlink the conferences separately.
    const std::function<void()> withdrawals[] = {
        [&] {
            model.LeaveConference({kBob, kStage}), model.UnlinkConferences({kStage, kFeed});
        },
        [&] {
            model.DeleteParticipant(kBob), model.UnlinkConferences({kStage, kFeed});
        },
        [&] { model.ResetPresenceModel(); },
    };
    for (const auto& withdraw : withdrawals) {
        Announce(kBob);
        ASSERT_TRUE(Wait(kBob, kStage, Listen) && Wait(kStage, kFeed));
        withdraw();
        // Now all the ends arrive. A link that had been left waiting would be made here and would
        // report an event.
        Announce(kBob);
        for (const auto key : {kStage, kFeed}) model.AppendConference(key, "");
        EXPECT_FALSE(model.GetParticipantConfLink({kBob, kStage}) || model.GetConfConfLink({kStage, kFeed}));
        EXPECT_EQ(TakeEvents(), Lines{});
        model.ResetPresenceModel();
    }
}

TEST_F(ClientModel, MembersAreHeardAtTheLinksVolumeUnlessTheyMonitor) {
    FillStage();
    model.SetConferenceVolume({kOwn, kStage}, 5000, true);
    // Eve monitors and is therefore silent. The local participant does not appear, since nobody
    // hears himself.
    EXPECT_EQ(TakeVolumes(), (Volumes{{kBob.id, 5000}, {kEve.id, 0}}));

    model.JoinConference({kBob, kStage}, Monitor);
    model.JoinConference({kEve, kStage}, TalkAndListen);
    // A changed request takes effect at once: the two swap places, and Eve gets the 5000 that is
    // kept on the local participant's link.
    EXPECT_EQ(TakeVolumes(), (Volumes{{kBob.id, 0}, {kEve.id, 5000}}));

    model.DeleteParticipant(kBob);
    // A volume of -1 takes a source out of the mixer, unlike 0, which leaves it there in silence.
    EXPECT_EQ(TakeVolumes(), (Volumes{{kBob.id, -1}}));
    model.RemoveConference(kStage);
    EXPECT_EQ(TakeVolumes(), (Volumes{{kOwn.id, -1}})) << "removing itself drops the whole conference";
}

TEST_F(ClientModel, AVolumeAbove32767IsClampedForTheMixerOnly) {
    FillStage();
    // The mixer takes a signed 16-bit number. Without the limit 65535 would become -1, the value
    // that removes a source.
    model.SetConferenceVolume({kOwn, kStage}, 65535, true);
    // She joins after the volume was set, so the limit has to hold on this path as well.
    model.JoinConference({kEve, kStage}, TalkAndListen);
    EXPECT_EQ(TakeVolumes(), (Volumes{{kBob.id, 32767}, {kEve.id, 32767}}));
    EXPECT_EQ(TakeSent(), VolumeReport(65535));
}

TEST_F(ClientModel, AMuteIsHeardAtOnceAndReportedOnceItHasLasted) {
    FillStage();
    model.SetConferenceVolume({kOwn, kStage}, 5000, true);
    TakeSent();

    model.MuteConference({kOwn, kStage});
    EXPECT_EQ(TakeVolumes().at(kBob.id), 0);
    // Shorter than the delay before a report, so the server hears nothing of this mute and later
    // learns 5000 alone.
    time.RunFor(900ms);
    model.UnMuteConference({kOwn, kStage});
    EXPECT_EQ(TakeVolumes().at(kBob.id), 5000);
    time.RunFor(2s);
    EXPECT_EQ(TakeSent(), VolumeReport(5000));

    model.MuteConference({kOwn, kStage});
    // Changing the volume does not lift a mute: the mixer stays at 0, and 0 is also what the
    // server is told once 1100 ms have passed.
    model.SetConferenceVolume({kOwn, kStage}, 7000, true);
    time.RunFor(1100ms);
    EXPECT_EQ(TakeVolumes().at(kBob.id), 0);
    EXPECT_EQ(TakeSent(), VolumeReport(0));
}

TEST_F(ClientModel, AProgramSourceJoinsAtFullVolume) {
    LogIn("pg.1");
    // Logs in again as "ann" under the same key, but the volume shows that the first name still
    // counts. No test code sets the 10000; joining does.
    FillStage();
    EXPECT_EQ(TakeVolumes(), (Volumes{{kBob.id, 10000}, {kEve.id, 0}}));
    EXPECT_EQ(TakeSent(), VolumeReport(10000));
}

TEST_F(ClientModel, AResetFreesEveryItemInSilence) {
    FillStage();
    // The first volume is sent at once while the second has to wait, so the reset happens with a
    // report still pending.
    for (const std::uint16_t volume : {1, 2}) model.SetConferenceVolume({kOwn, kStage}, volume, true);
    // Weak pointers do not keep the items alive, so one that has not expired after the reset would
    // reveal an owner left behind.
    const std::weak_ptr<void> items[] = {model.GetServerFromId(ServerKey{7}), model.GetParticipant(kOwn),
                                         model.GetConference(kStage), model.GetParticipantConfLink({kOwn, kStage})};
    TakeSent();
    TakeVolumes();

    model.ResetPresenceModel();
    // Runs past the delay: a pending report that outlived the reset would be sent now.
    time.RunFor(2s);
    for (const auto& item : items) EXPECT_TRUE(item.expired());
    EXPECT_TRUE(TakeSent().empty() && TakeVolumes().empty());
}

TEST_F(ClientModel, EachActionIsOneMessageToTheServer) {
    const auto act = [&](ParticipantKey key) {
        // The second pass repeats the same values and must send nothing, so the name and the role
        // appear once each in the expected list.
        for (int twice = 0; twice < 2; ++twice) {
            model.ChangeDisplayName(key, "Anna");
            model.ChangeRole(key, Config::RoleKey{8});
        }
        model.CallConferenceParticipants(key, kStage, true);
        model.TalkEventOnConferenceParticipants(key, kStage, false);
        model.ControlEventOnConferenceParticipants(key, kStage, true);
        model.RMKConferenceParticipants(key, kStage);
        model.SetVOXOnParticipant(key, eVoxStatus_t::Voice);
        model.SetGPOOnParticipant(key, true);
        model.SetGPIOnParticipant(key, true);
        model.SetGPOOnParticipant(key, false);
        model.SetExternalConnectionStatusOnParticipant(key, ExternalConnectionStatus::Busy);
    };
    FillStage();
    act(kBob);
    // A key that nobody has must be ignored without sending.
    act(ParticipantKey{99});
    EXPECT_EQ(TakeSent(), Lines{}) << "only a local participant sends";

    act(kOwn);
    // The 21060 messages carry a value and then a mask of the bits it concerns. Switching the 0x40
    // output off thus sends 0 with mask 0x40, and the other bits stay as they are.
    EXPECT_EQ(TakeSent(), (Lines{Frame(CVsMsgStr{Code(10021), "Anna"}), Frame(CVsMsg1x4{Code(10024), 8}),
                                 Frame(CVsMsg8_4{Code(21010), 9, 1}), Frame(CVsMsg8_4{Code(21061), 9, 0}),
                                 Frame(CVsMsg8_4{Code(21062), 9, 1}), Frame(CVsMsg1x8{Code(21020), 9}),
                                 Frame(CVsMsg2x4{Code(21060), 2, 3}), Frame(CVsMsg2x4{Code(21060), 0x40, 0x40}),
                                 Frame(CVsMsg2x4{Code(21060), 4, 4}), Frame(CVsMsg2x4{Code(21060), 0, 0x40}),
                                 Frame(CVsMsg1x4{Code(21070), 12})}));
    for (const auto key : {kOwn, kBob}) {
        // Voice leaves 2 and the input 4, which makes 6; the output was switched off again. Bob's
        // state changed in the same way although nothing was sent for him.
        EXPECT_EQ(model.GetParticipant(key)->GetParticipantEvents(), 6U);
        EXPECT_EQ(model.GetParticipant(key)->GetExternalConnectionStatus(), ExternalConnectionStatus::Busy);
    }

    // Drops the last owner, since the model does not keep the connection alive. The next command
    // finds no link and is logged instead of sent.
    connection.reset();
    LogCapture log;
    model.RMKConferenceParticipants(kOwn, kStage);
    EXPECT_TRUE(log.Contains("Did not transmit 21020"));
    EXPECT_NE(Inventory().find(" LOCAL disconnected"), std::string::npos);
}

TEST_F(ClientModel, RawDataGoesToOneFellowMemberAndBroadcastsToAll) {
    const std::uint8_t bytes[] = {1, 2, 3};
    const CVsMsgBytes message{Code(24000), bytes};
    LogIn();
    Announce(kEve);
    for (const auto key : {ConferenceKey{1}, kFeed}) model.AppendConference(key, "");
    model.JoinConference({kOwn, ConferenceKey{1}}, Listen);
    // Eve shares only the program with the sender, and that does not make her a recipient.
    for (const auto who : {kOwn, kEve}) model.JoinConference({who, kFeed}, Listen);
    model.SendRawData(kOwn, bytes);
    EXPECT_EQ(TakeSent(), Lines{}) << "alone but for a program";

    FillStage();
    model.SendRawData(kOwn, bytes);
    // The stage now has two other members, Bob and Eve, but the data goes to Bob alone.
    EXPECT_EQ(TakeSent(), Lines{Frame(message, AddressOf(kBob))});

    // The broadcast reaches the local participant too; Eve is the one left out. Its sender is the
    // general address instead of a participant's.
    model.SendToAllButOneParticipants(*connection, message, model.GetParticipant(kEve));
    EXPECT_EQ(TakeSent(), (Lines{Frame(message, AddressOf(kBob), IVPAddress::AnyQVMAddress),
                                 Frame(message, AddressOf(kOwn), IVPAddress::AnyQVMAddress)}));
}

TEST_F(ClientModel, TheInventoryIsReadBesideLogInsAndWaitingLinks) {
    std::atomic<int> dumps = 0;
    // Declared after the counter and therefore destroyed before it. The destructor asks the thread
    // to stop and joins it, so it cannot touch the counter or the model after the test.
    const std::jthread reader{[&](const std::stop_token& stop) {
        for (; !stop.stop_requested(); ++dumps) {
            EXPECT_NE(Inventory().find("Local Participants:"), std::string::npos);
            std::this_thread::yield();
        }
    }};
    // Goes on past 300 rounds if the reader has not yet printed 50 times, so the two threads do
    // overlap even when the reader starts late.
    for (int round = 0; round < 300 || dumps < 50; ++round) {
        Announce(kOwn);
        // The stage was removed at the end of the previous round, so this join has to wait again
        // until FillStage adds it.
        Wait(kBob, kStage, Listen);
        FillStage();
        for (const std::uint16_t volume : {1, 2}) model.SetConferenceVolume({kOwn, kStage}, volume, true);
        time.Step();
        model.RemoveConference(kStage);
        model.DeleteParticipant(kOwn);
        TakeEvents();
    }
}

}  // namespace
