/*
 * Runs a complete client against a scripted server on a local port and checks both directions of
 * the traffic: commands given to the core must arrive as encoded requests, and messages from the
 * server must come out as event texts and as changes to the presence model. A test usually
 * connects, authenticates, acts, lets the rig settle and then takes what has gathered. Taking also
 * empties the list, so each comparison covers just what happened since the previous one. The later
 * tests play a matrix that talks to a panel in raw bytes instead of frames.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/audio_library.h"
#include "audio/inventory/device_info_manager.h"
#include "audio/library/audio_info.h"
#include "audio/support/fake_sound_card.h"
#include "bridge/support/bridge_rig.h"
#include "foundation/md5.h"
#include "media/media_processor.h"
#include "messages/data_frame.h"
#include "messages/list_messages.h"
#include "messages/named_messages.h"
#include "messages/value_messages.h"
#include "support/hex.h"
#include "support/log_capture.h"

using namespace std::chrono_literals;
using namespace Presence;
using enum IClientCommandIF::ConnectionType;
using enum CVsMessage::Command;

namespace {

using Events = std::vector<std::string>;

// Shows up as 42 in event texts such as "member 9 42 1 8", and as the last part of the address
// 1:2:3:2a, since 2a is 42 in hexadecimal.
constexpr ParticipantKey kOwn{BridgeRig::kUserId};
constexpr ParticipantKey kBob{5};
constexpr IVPAddress kBobsAddress{1, 2, 3, 5};
constexpr ConferenceKey kStage{9};
// Does not fit into 16 bits, so a cut to that size would turn it into 1. Event texts show it in
// decimal, as 65537.
constexpr ConferenceKey kFeed{0x10001};
/// What a matrix tells a panel of its network, with protection level 2.
constexpr char kNetworkConfiguration[] = "00000003 0001 0005 0064 00 02 00 00 00";

// The permissions of 3 come back as the number after the name in "conference 9 Stage 3 0 1".
CVsMsgConferenceList Conference(ConferenceKey key, const char* name) {
    return CVsMsgConferenceList{CVsConferenceItem{.id = key, .name = name, .perms = 3}};
}

// The name "Bob" given here is not what the model's GetName returns for him: that name is built
// from the client type and the key, as in "client_ivr.bp.00000005".
CVsMsgClientStatus BobIs(clientstatus_t status) {
    return {kBob, clienttype_t::Beltpack, kBobsAddress, status, false, "Bob", 0, 0};
}

// The status is the number of a confrequest_t: 2 is TalkAndListen and 3 is Listen.
CVsMsgParticipantList Member(ParticipantKey who, unsigned status) {
    return {CMD_UPDATE_CONF_PARTICIPANT, CVsParticipantItem{.id = who, .confId = kStage, .status = status}};
}

// Names no participant, because the server uses it to answer the client about its own membership.
CVsMsg2x8 OwnStatus(unsigned status) {
    return {CMD_UPDATE_CONF_STATUS_OK, kStage.id, status};
}

struct Session : testing::Test, BridgeRig {
    /// Takes the encoded messages that the server has received.
    Events TakeRequests() {
        Events requests;
        // The exchange leaves the server's list empty, so a request is seen once. Just the message
        // part of each frame is kept, which leaves the addresses out of every comparison made with
        // this.
        for (const auto& frame : std::exchange(server.received, {}))
            requests.push_back(Hex(IVP_DataFrame{frame}.Message()));
        return requests;
    }

    // Passes the message through a frame with empty addresses and cuts it out again, so that the
    // expected text is made in the same way as the text from TakeRequests.
    static std::string Encoded(const CVsMessage& message) { return Hex(IVP_DataFrame{{}, {}, message}.Message()); }

    template <class... Messages>
    Events Say(const Messages&... messages) {
        (server.Send(messages, kBobsAddress), ...);
        Settle();
        return TakeEvents();
    }

    /// How the current call's mixer plays Bob.
    UserVolume BobsVolume() const {
        // Looks the call up anew each time, so after a reconnection this reads the mixer of the
        // new call. Both the task and the call must exist, as neither pointer is checked. A mixer
        // that does not know Bob gives a default UserVolume instead of a failure.
        const auto call = manager.GetCallList().GetCall(*manager.GetCallList().GetTaskById(id));
        return ivpmedia_get_volume_and_priority(*call->GetMediaProcessor(), kBob.id).value_or(UserVolume{});
    }

    // Ends by dropping the events and requests of the log-in, so that a test can compare whole
    // lists from here on.
    void LogOn() {
        Connect(ConnectionType_IpInterface);
        Authenticate();
        TakeEvents();
        TakeRequests();
    }
};

// Goes through two calls of one connection. In each, requests are made before the authentication,
// must stay unsent until it, and must then follow the on-line status.
TEST_F(Session, NothingQueuedIsSentBeforeTheAuthenticationOfEachCall) {
    const auto join = Encoded(CVsMsg2x4{CMD_UPDATE_CONF_STATUS, kStage.id, 2});
    Connect(ConnectionType_User);
    // Asked for once, before the loop, and still expected in both rounds: a join is repeated on a
    // new call.
    core.UpdateConference(id, kStage.id, 2);

    for (int call = 0; call < 2; ++call) {
        core.RequestContacts(id);
        core.SendConfConfLink(id, kStage.id, kFeed.id, 0, true);
        Step(100);
        EXPECT_EQ(TakeRequests(), Events{});

        Authenticate();
        EXPECT_EQ(TakeEvents(), (Events{"online 7 1:2:3:2a", "ready"}));
        const auto requests = TakeRequests();
        // The four are the on-line status, the join, the contacts and the conference link. In the
        // second round a repeat of the first round's contacts and link would make six. Only the
        // status has a fixed place, the first.
        ASSERT_EQ(requests.size(), 4U);
        EXPECT_EQ(requests[0], "08934e1001180420002800") << "on-line, as a user with no routes";
        EXPECT_EQ(std::ranges::count(requests, join), 1);
        EXPECT_TRUE(model->GetParticipant(kOwn));

        server.calls.DisconnectAll();
        Settle();
        EXPECT_EQ(TakeEvents(), Events{"ended 3"});
        // No other call is up, so the model forgets both the client and its server when this one
        // ends.
        EXPECT_FALSE(model->GetParticipant(kOwn) || model->GetServerFromId(kServer));
        // The client calls again by itself; the test never connects a second time.
        ASSERT_TRUE(StepUntil([&] { return server.IsLinked(); }));
    }
}

// The order of the list matters: the message about the master precedes the status. In that status
// 8 is the client type, 4 means on-line, and the two zeros are the counts of audio inputs and
// outputs.
TEST_F(Session, EveryConnectionButAUsersNamesItsMasterBeforeItGoesOnLine) {
    core.SetMasterUserCredentials("boss", 77);
    Connect(ConnectionType_IpInterface);
    Authenticate();
    EXPECT_EQ(TakeRequests(),
              (Events{Encoded(CVsMsgComponent{CMD_FC_UPDATE_CLIENT_MASTER, 77, "type=1;dname=boss;", "cu"}),
                      Encoded(CVsMsg4x4{CMD_FC_UPDATE_CLIENT_STATUS, 8, 4, 0, 0})}));
}

TEST_F(Session, CommandsBecomeRequests) {
    LogOn();
    // The conference and the client's membership are set up first because many of the commands
    // below name this conference. What the set-up itself caused is then dropped.
    Say(Conference(kStage, "Stage"), OwnStatus(2));
    TakeRequests();
    // The command has already run when the body starts, since it is an argument, and its result
    // says that it was queued. Settling then carries it out. Comparing with a list of one also
    // proves that nothing else was sent.
    const auto expect = [&](bool queued, const CVsMessage& request) {
        Settle();
        EXPECT_TRUE(queued);
        EXPECT_EQ(TakeRequests(), Events{Encoded(request)}) << request.GetCommand();
    };

    expect(core.RequestContacts(id), CVsMsg1x4{CMD_GET_CONTACT_LIST, 0});
    expect(core.RequestContactGroups(id), CVsMsg1x4{CMD_GET_CONTACT_GROUPS, 0});
    expect(core.RequestChannels(id), CVsMsg1x4{CMD_GET_CHANNEL_CONTACTS, 0});
    // The flag travels as 1 or 0. This command and the next one share a request and differ here in
    // that number alone.
    expect(core.RequestConferences(id, true), CVsMsg1x4{CMD_GET_CONFS, 1});
    expect(core.RequestPublicConfList(id, false), CVsMsg1x4{CMD_GET_CONFS, 0});
    expect(core.SelectPartition(id, 3), CVsMsg1x4{CMD_JOIN_PARTITION, 3});
    expect(core.SelectRole(id, 4), CVsMsg1x4{CMD_JOIN_ROLE, 4});
    expect(core.ChangeParticipantRole(id, 5), CVsMsg1x4{CMD_CHANGE_PARTICIPANT_ROLE, 5});
    expect(core.SetICMode(id, 6), CVsMsg1x4{CMD_SET_IC_MODE, 6});
    expect(core.SetStatus(id, clienttype_t::User, 6, 2, 3), CVsMsg4x4{CMD_FC_UPDATE_CLIENT_STATUS, 1, 6, 2, 3});
    // The second argument selects the answer: 2 is sent as an acceptance, and 9 in the next line
    // as a rejection.
    expect(core.SendInvite(id, 2, "ann", kStage.id, kBobsAddress), CVsMsgInvite{CMD_CONF_ACCEPT, kStage.id, "ann"});
    expect(core.SendInvite(id, 9, "ann", kStage.id, kBobsAddress), CVsMsgInvite{CMD_CONF_REJECT, kStage.id, "ann"});
    expect(core.SendChatMsg(id, kOwn.id, "ann", "hi", kBobsAddress), CVsMsgChat{kOwn.id, "ann", "hi"});
    expect(core.SendConfConfLink(id, kStage.id, kFeed.id, 6, true),
           CVsMsgConferenceLinkList{CVsConferenceLinkItem{{kStage, kFeed}, 6, 1}});
    expect(core.CallConferenceParticipants(id, kStage.id, true), CVsMsg8_4{CMD_UPDATE_CONF_CALL, kStage.id, 1});
    // The kind of event selects the command, and the last argument becomes 1 for on or 0 for off.
    expect(core.SendEventToConference(id, kStage.id, IClientCommandIF::kTalkEvent, true),
           CVsMsg8_4{CMD_UPDATE_CONF_TALK_EVENT, kStage.id, 1});
    expect(core.SendEventToConference(id, kStage.id, IClientCommandIF::kControlEvent, false),
           CVsMsg8_4{CMD_UPDATE_CONF_CONTROL_EVENT, kStage.id, 0});
    expect(core.RMKConferenceParticipants(id, kStage.id), CVsMsg1x8{CMD_UPDATE_CONF_RMK, kStage.id});
}

// A second connection, to a matrix, stays up while the server's call is replaced. Bob and the
// volume set for the conference must outlive the old call, and later requests must go out on the
// new one.
TEST_F(Session, AReconnectionBesideAPanelsCallKeepsTheModelAndMovesItToTheNewCall) {
    ScriptedServer matrix;
    matrix.calls.incomingType = IVPConnectionType::Matrix;
    // The hashed word is the same "panel" that CreateConnection passes below; change both
    // together.
    matrix.calls.SetDefaultDecryptionKey(FcMd5::GetMd5HashFromString("panel"));
    int panelId = 0;
    core.CreateConnection(panelId, {"panel", ""}, {"matrix", 1}, {"127.0.0.1", matrix.calls.GetListenPort()},
                          ConnectionType_GenericNoAuth, 0);
    LogOn();
    ASSERT_TRUE(matrix.IsLinked());
    Say(Conference(kStage, "Stage"), BobIs(clientstatus_t::Online), Member(kBob, 2), OwnStatus(2));
    core.SetConferenceVolume(id, kStage.id, 5000, false);
    Settle();

    // Ends the calls of the server alone. The panel's call to the matrix goes on, which is why Bob
    // is still in the model afterwards.
    server.calls.DisconnectAll();
    Settle();
    EXPECT_EQ(TakeEvents(), Events{"ended 3"});
    EXPECT_TRUE(model->GetParticipant(kBob));

    ASSERT_TRUE(StepUntil([&] { return server.IsLinked(); }));
    Authenticate();
    // The events of the authentication have not been taken yet, so they come ahead of the one for
    // the own status.
    EXPECT_EQ(Say(OwnStatus(2)), (Events{"online 7 1:2:3:2a", "ready", "own 9 2"}));
    // Nobody has announced Bob or set a volume on this call, so the 5000 comes from what the model
    // kept.
    EXPECT_EQ(BobsVolume().volume, 5000);
    TakeRequests();
    core.RMKConferenceParticipants(id, kStage.id);
    Settle();
    EXPECT_EQ(TakeRequests(), Events{Encoded(CVsMsg1x8{CMD_UPDATE_CONF_RMK, kStage.id})});
}

TEST_F(Session, ALogInAtAnAddressThatAnotherParticipantHoldsGoesOnLineAtEachCall) {
    ScriptedServer matrix;
    matrix.calls.incomingType = IVPConnectionType::Matrix;
    matrix.calls.SetDefaultDecryptionKey(FcMd5::GetMd5HashFromString("panel"));
    int panelId = 0;
    core.CreateConnection(panelId, {"panel", ""}, {"matrix", 1}, {"127.0.0.1", matrix.calls.GetListenPort()},
                          ConnectionType_GenericNoAuth, 0);
    Connect(ConnectionType_IpInterface);
    ASSERT_TRUE(matrix.IsLinked());
    // Somebody whom the server has not yet reported gone holds the address that it gives this client.
    Say(CVsMsgClientStatus{kBob, clienttype_t::Beltpack, kOwnAddress, clientstatus_t::Online, false, "Bob", 0, 0});

    // The panel's call keeps them in the model: were the log-in refused, every new call would end the same way.
    for (int call = 0; call < 2; ++call) {
        ASSERT_TRUE(StepUntil([&] { return server.IsLinked(); })) << call;
        // Made anew in each round, so that the second round cannot pass on a line logged during
        // the first.
        const LogCapture log{2};
        Authenticate();
        EXPECT_TRUE(log.Contains("vanished after login.")) << call;
        // Other events may precede this one; what counts is that the log-in ends in readiness
        // although the address belongs to Bob.
        EXPECT_EQ(TakeEvents().back(), "ready") << call;
        EXPECT_EQ(core.GetConnectionStatus(id), IClientTask::TaskStatus_CallInProgress) << call;
        server.calls.DisconnectAll();
        Settle();
        EXPECT_EQ(TakeEvents(), Events{"ended 3"});
    }
}

TEST_F(Session, AnAuthenticationThatLogsNobodyInEndsTheCall) {
    Connect(ConnectionType_User);
    // A user key of 0 logs nobody in. The call then ends with 4, where a call that the server
    // drops ends with 3.
    EXPECT_EQ(Say(CVsMsg2x8{CMD_AUTHENTICATED, 0, kOwnAddress.value}), Events{"ended 4"});
}

// Whichever comes first, the application learns the status of its own join: a join that waited for its conference
// must not report 0, which reads as having left it.
TEST(SessionOrder, AnyOrderOfArrivalGivesTheSameModelAndEvents) {
    // Five steps give 5! = 120 orders. The two conferences form one step, so their order between
    // themselves stays the same.
    const std::array<std::function<void(ScriptedServer&)>, 5> messages{
        [](auto& server) { server.Send(Conference(kStage, "Stage")), server.Send(Conference(kFeed, "Feed")); },
        [](auto& server) { server.Send(BobIs(clientstatus_t::Online)); },
        [](auto& server) { server.Send(Member(kBob, 3)); },
        [](auto& server) { server.Send(OwnStatus(2)); },
        [](auto& server) {
            server.Send(CVsMsgConferenceLinkList{CMD_CONF_LINKS_LIST, {{kStage, kFeed}, 6, 1}});
        },
    };
    // Must start in ascending order: next_permutation returns false after the last arrangement, so
    // a later start would skip the ones before it.
    std::array<std::size_t, 5> order{0, 1, 2, 3, 4};
    do {
        SCOPED_TRACE(testing::PrintToString(order));
        // Each order gets its own rig, otherwise the model of the previous order would already
        // hold the ends of the links.
        BridgeRig rig;
        rig.Connect(ConnectionType_IpInterface);
        rig.Authenticate();
        rig.TakeEvents();
        // Nothing settles between the sends, so the messages may reach the client close together.
        for (const auto index : order) messages[index](rig.server);
        rig.Settle();

        auto events = rig.TakeEvents();
        // The order of the events follows the order of arrival, so the texts are sorted and
        // compared as a set. Bob's membership yields no event and is checked in the model instead.
        std::ranges::sort(events);
        ASSERT_EQ(events, (Events{"conference 65537 Feed 3 0 1", "conference 9 Stage 3 0 1", "own 9 2", "status 5 4"}));
        const auto own = rig.model->GetParticipantConfLink({kOwn, kStage});
        const auto bobs = rig.model->GetParticipantConfLink({kBob, kStage});
        ASSERT_TRUE(own && bobs && rig.model->GetConfConfLink({kStage, kFeed}));
        EXPECT_EQ(own->GetStatus(), confrequest_t::TalkAndListen);
        EXPECT_EQ(bobs->GetStatus(), confrequest_t::Listen);
        EXPECT_EQ(bobs->GetParticipant()->GetName(), "client_ivr.bp.00000005");
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Session, MessagesBecomeEvents) {
    LogOn();
    Say(Conference(kStage, "Stage"), BobIs(clientstatus_t::Online), Member(kBob, 2));
    // The same item goes into three messages below, so the differences between the resulting
    // signals come from the command that carries it.
    const CVsParticipantItem bobSignals{.id = kBob, .confId = kStage, .call = true, .conferenceEvents = 2};

    // Three messages give two events: a status of 77 adds none, while 0 is reported as having
    // left.
    EXPECT_EQ(Say(Member(kOwn, 1), OwnStatus(0), OwnStatus(77)), (Events{"member 9 42 1 8", "own 9 0"}));
    EXPECT_EQ(Say(CVsMsgParticipantList{CMD_CONF_CALL_FROM_PARTICIPANT, bobSignals},
                  CVsMsgParticipantList{CMD_CONF_EVENTS_FROM_PARTICIPANT, bobSignals},
                  CVsMsgParticipantList{CMD_CONF_RMK_FROM_PARTICIPANT, bobSignals}),
              (Events{"signal 9 1 1", "signal 9 2 1", "signal 9 3 0", "signal 9 5 1"}));
    // The address in the invitation's event is the sender's, which Say sets to Bob's. The 2 before
    // it means acceptance, as in the argument of SendInvite.
    EXPECT_EQ(Say(CVsMsgInvite{CMD_CONF_ACCEPT, kStage.id, "bob"}, CVsMsgChat{kBob.id, "bob", "hi"}),
              (Events{"invite 9 bob 2 1:2:3:5", "chat 5 bob hi"}));
    // The contact's text is taken apart: id=5 and cgid=3 become the 5 and the 3 of its event.
    EXPECT_EQ(Say(CVsMsgComponentExt{CMD_CONTACT_GROUP_LIST, 3, "crew", "", ""},
                  CVsMsgStr{CMD_CONTACT_LIST, "id=5;cgid=3;uname=bob"}),
              (Events{"group 0 3 crew", "contact 0 5 3"}));
    // A new display name changes the model without telling the application.
    EXPECT_EQ(Say(CVsMsgSetParticipantDisplayName{kBob, "Robert"}), Events{});
    EXPECT_EQ(model->GetParticipant(kBob)->GetDisplayName(), "Robert");
    EXPECT_EQ(
        Say(BobIs(clientstatus_t::Offline), CVsMsgConferenceList{CVsConferenceItem{.id = kStage, .remove = true}}),
        (Events{"status 5 1", "removed 9"}));
    EXPECT_FALSE(model->GetParticipant(kBob) || model->GetConference(kStage));
}

TEST_F(Session, AParticipantIsNamedAfterItsType) {
    LogOn();
    const std::pair<clienttype_t, const char*> rows[] = {
        {clienttype_t::User, "client_ivr.00000005"},
        {clienttype_t::FourWire, "channel_ivr.00000005"},
        {clienttype_t::TamborilGeneric, "client_ivr.00000005"},
        {clienttype_t::MasterStation, "client_ivr.ms.00000005"},
        {clienttype_t::RkSip, "client_ivr.rksip.00000005"},
        {clienttype_t::Meridax, "client_ivr.00000005"},
    };
    for (const auto& [type, name] : rows) {
        // Going off-line removes Bob from the model, so the message after it creates him again and
        // his name is built from the new type. Without it, the name made for the previous row
        // could remain.
        Say(BobIs(clientstatus_t::Offline),
            CVsMsgClientStatus{kBob, type, kBobsAddress, clientstatus_t::Online, false, "Bob", 0, 0});
        ASSERT_TRUE(model->GetParticipant(kBob)) << name;
        EXPECT_EQ(model->GetParticipant(kBob)->GetName(), name);
    }
}

TEST_F(Session, MembersAreHeardAtTheLinksVolumeWhichTheServerLearnsOnceItHasSettled) {
    // Stored before the log-on. The empty first argument is the configuration key in force until
    // SetConnectionConfigKey changes it to "booth" further down.
    config->SetUserConfPriority("", "studio.ann", kStage.id, 3);
    LogOn();
    Say(Conference(kStage, "Stage"), BobIs(clientstatus_t::Online), Member(kBob, 2), OwnStatus(2));
    const auto setVolume = [&](std::uint16_t volume) {
        core.SetConferenceVolume(id, kStage.id, volume, true);
        Step(100);
        return BobsVolume();
    };
    const auto report = [](unsigned volume) {
        return Events{Encoded(CVsMsg8_4{CMD_UPDATE_CONF_VOLUME, kStage.id, volume})};
    };

    // The first change is sent to the server without delay; the ones after it have to wait.
    EXPECT_EQ(setVolume(5000).priority, 3);
    EXPECT_EQ(TakeRequests(), report(5000));

    // That priority halves the volume.
    for (const std::uint16_t volume : {6000, 7000, 8000}) EXPECT_EQ(setVolume(volume).volume, volume / 2);
    // The limit of 32767 applies before the halving, which gives 16383. The server is still told
    // 40000, as the report below shows.
    EXPECT_EQ(setVolume(40000).volume, 32767 / 2);
    EXPECT_EQ(TakeRequests(), Events{});
    // Once the volume has been left alone, a single report carries the last value; 6000, 7000 and
    // 8000 are never sent.
    time.RunFor(3s);
    EXPECT_EQ(TakeRequests(), report(40000));

    config->SetUserConfPriority("", "booth", kStage.id, 1);
    core.SetConnectionConfigKey(id, "booth");
    // The new key takes effect with the next change of volume, without a new call.
    EXPECT_EQ(setVolume(5000).priority, 1);
}

/// A sound card for the audio manager, which must be there before the rig.
struct WithSoundCard {
    // The body runs after the members are made, so the card and both singletons exist by then. The
    // card is declared first and is therefore destroyed last.
    WithSoundCard() { audiolib_init_audio({}, card.System()); }

    FakeSoundCard card;
    ScopedSingleton<AudioInfo> library;
    ScopedSingleton<PortAudioInfoManager> inventory;
};

// The order of the bases matters: they are constructed from left to right, so the sound card is
// ready before the rig and outlives it.
struct Routes : WithSoundCard, Session {};

TEST_F(Routes, AreSetBeforeTheAuthenticationReportedAfterItAndRestoredOnANewCall) {
    // Asks for the transaction number anew on each use and returns the requests that the change of
    // route caused.
    const auto attach = [&](int port, IClientCommandIF::AudioDirection direction) {
        const int device = direction == IClientCommandIF::AudioDirection_Playback
                               ? PortAudioInfoManager::kSpeakerIndex
                               : PortAudioInfoManager::kMicrophoneIndex;
        core.AttachConnectionToAudioDevice(core.HasAudioDeviceStatusChanged().transactNbr, id, device, port, direction);
        Settle();
        return TakeRequests();
    };
    config->SetAudioDriverCaptureBufferSize(5);
    config->SetAudioDriverPlaybackBufferSize(5);
    const auto online = [](unsigned inputs, unsigned outputs) {
        return Events{Encoded(CVsMsg4x4{CMD_FC_UPDATE_CLIENT_STATUS, 1, 4, inputs, outputs})};
    };
    Connect(ConnectionType_User);
    // A route set this early sends nothing by itself. It is counted in the first status after the
    // authentication, as one input and no output.
    EXPECT_EQ(attach(0, IClientCommandIF::AudioDirection_Capture), Events{});
    Authenticate();
    EXPECT_EQ(TakeRequests(), online(1, 0));

    // Port 64 is refused: no status goes out and the error is kept for the connection. The same
    // device on port 0 then works.
    EXPECT_EQ(attach(64, IClientCommandIF::AudioDirection_Playback), Events{});
    EXPECT_EQ(core.GetConnectionLastActionError(id), "1");
    EXPECT_EQ(attach(0, IClientCommandIF::AudioDirection_Playback), online(1, 1));
    EXPECT_TRUE(card.IsRunning());

    server.calls.DisconnectAll();
    Settle();
    EXPECT_FALSE(card.IsRunning());
    ASSERT_TRUE(StepUntil([&] { return server.IsLinked(); }));
    Authenticate();
    // Nothing was attached again, yet the first status of the new call already counts both routes.
    EXPECT_EQ(TakeRequests(), online(1, 1));
    EXPECT_TRUE(card.IsRunning());
}

TEST(Panel, CommandsBecomeMatrixMessages) {
    BridgeRig rig;
    rig.Connect(ConnectionType_Meridax);
    rig.server.SendBytes(FromHex(kNetworkConfiguration));
    rig.Settle();
    // Drops what the panel sent while connecting, such as its reset, so that the first command is
    // alone in the list.
    rig.server.received.clear();
    // Compares the beginning of the message alone, so bytes after it may differ unnoticed. The
    // assertion also protects received[0]; when it fails it leaves just this lambda, and the
    // remaining commands are still tried.
    const auto expect = [&](bool queued, const std::string& start) {
        rig.Settle();
        const auto received = std::exchange(rig.server.received, {});
        ASSERT_TRUE(queued && received.size() == 1) << start;
        EXPECT_EQ(Hex(received[0]).substr(0, start.size()), start);
    };

    // Begins the messages that concern the panel's port; the two about audio processing begin
    // differently. Numbers follow with the low byte first, so 486, which is 0x1e6, reads e6010000.
    // Texts end in a zero byte.
    const std::string port = "000000010000";
    expect(rig.core.MdxResetPanelAction(rig.id), port + "92");
    expect(rig.core.MdxProcessingAudio(rig.id, true), "0000000a0100");
    expect(rig.core.MdxDspSilenceDetection(rig.id, true), "0000000b0001");
    expect(rig.core.DialOutSipMessageReply(rig.id, true, 2), port + "f10102000000");
    expect(rig.core.DisconnectSipCallMessageReply(rig.id, false, 3), port + "f40003000000");
    expect(rig.core.NotifyIncomingSipCall(rig.id, "A"), port + "f24100");
    expect(rig.core.NotifyDisconnectedSipCall(rig.id, 486), port + "f3e6010000");
    expect(rig.core.NotifyIncomingSipDialInfo(rig.id, "1"), port + "f5013100");
    expect(rig.core.NotifyIncomingSipCliInfo(rig.id, "B"), port + "f64200");
}

TEST(Panel, MatrixMessagesBecomeEvents) {
    BridgeRig rig;
    rig.Connect(ConnectionType_Meridax);
    ASSERT_EQ(rig.server.received.size(), 1U);
    EXPECT_TRUE(Hex(rig.server.received[0]).starts_with("00000001000092")) << "the panel reset";

    // Bytes reappear in decimal: 4d is 77 and cc is 204. The label stops at its first zero unit,
    // so B is not part of it. Rows with an empty list must be dropped quietly, such as the "98"
    // message that lacks its last byte.
    const std::pair<const char*, Events> portMessages[] = {
        {"80", {"ready"}},
        {"a9 01 02 00 00 0000 00 03 0041 0000 0042", {"label 16777218 A"}},
        {"87 04 00 02 00 01 09", {"indicator 4 0 1 2 9"}},
        {"87 04 00 02 01 00 09", {}},
        {"87 04 00 02 00 05 09", {}},
        {"87 4d ff 00 00 00 03", {"called 1", "indicator 77 255 0 0 3"}},
        {"87 1c ff 00 00 00 cc", {"mute 0", "indicator 28 255 0 0 204"}},
        {"98 00 02 00 06 05 05 00", {"mute 1"}},
        {"98 00 02 00 06 05 05", {}},
        {"f3 01", {"type 25"}},
        {"f4 00000000", {"type 25"}},
    };
    for (const auto& [message, events] : portMessages) {
        rig.server.SendBytes(FromHex(std::string{"00000001 0000"} + message));
        rig.Settle();
        EXPECT_EQ(rig.TakeEvents(), events) << message;
    }

    // A key press waits for the network configuration.
    rig.server.received.clear();
    // Pressed while no configuration has arrived, so it is held back and goes out after the one
    // sent below.
    rig.core.MdxUpdatekey(rig.id, 2, 1, 1);
    rig.Settle();
    EXPECT_TRUE(rig.server.received.empty());
    rig.server.SendBytes(FromHex(kNetworkConfiguration));
    rig.Settle();
    EXPECT_EQ(rig.TakeEvents(), Events{"type 23"});
    // The 2 comes from the configuration's bytes, which contain no other 2.
    EXPECT_EQ(rig.config->GetMeridaxConfig().GetLastReceivedNetworkType(), 2);
    ASSERT_EQ(rig.server.received.size(), 1U);
    EXPECT_TRUE(Hex(rig.server.received[0]).starts_with("00000001000093"));
}

}  // namespace

namespace {

TEST(Panel, AMatrixCannotFloodTheLogWithIndicationsThatItMisspeaks) {
    BridgeRig rig;
    rig.Connect(ConnectionType_Meridax);
    rig.server.SendBytes(FromHex("00000001 0000 80"));
    rig.Settle();
    rig.TakeEvents();
    const LogCapture log{2};
    // These differ from the well-formed message at the end of the test in the last byte alone, 05
    // instead of 03.
    for (int i = 0; i < 200; ++i) rig.server.SendBytes(FromHex("00000001 0000 87 4d ff 00 00 00 05"));
    std::size_t indications = 0;
    // One settling need not deliver all 200, so this goes on until they have come, and gives up
    // after 200 rounds instead of hanging.
    for (int i = 0; i < 200 && indications < 200; ++i) {
        rig.Settle();
        indications += rig.TakeEvents().size();
    }
    EXPECT_EQ(indications, 200U);
    // Each indication still reaches the application, but the complaint is logged once for the
    // whole series.
    EXPECT_EQ(log.Count("Recv MDX Message to do something with Call event"), 1) << log.Text();

    rig.server.SendBytes(FromHex("00000001 0000 87 4d ff 00 00 00 03"));
    rig.Settle();
    EXPECT_EQ(rig.TakeEvents(), (Events{"called 1", "indicator 77 255 0 0 3"}));
}

}  // namespace
