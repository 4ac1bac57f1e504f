/*
 * Drives a controller through host calls and raw peer messages over a loopback link, and checks
 * the events, mute gate, connection status, settings and log lines that come out. LogOn prepares
 * most tests: it sets mode, keys, role and configuration, queues a log-on, lets RunActions carry
 * it out, and then clears the recorded events. The controller's callback appends to one shared
 * string, so an expectation lists everything raised since that string was last emptied. Peer
 * messages take effect once Settle has run, and timeouts depend on stepped time rather than on
 * waiting.
 */
#include <gtest/gtest.h>

#include <thread>

#include "bridge/support/bridge_rig.h"
#include "controller/city_hash.h"
#include "controller/client_controller.h"
#include "controller/controller_events.h"
#include "foundation/logging/log_throttle.h"
#include "messages/list_messages.h"
#include "messages/value_messages.h"
#include "support/hex.h"
#include "support/log_capture.h"

using namespace std::chrono_literals;
using enum IClientCommandIF::ConnectionType;

namespace {

constexpr GlobalKey kChannel = 0x10000000;
constexpr GlobalKey kButton = 0x10004;
// Gives conference 9 to one keyset with priority 3. The empty "keys" array has to be there, since
// the role reader drops an entry without one.
constexpr const char* kRole =
    R"({"type":"RK-TVN","settings":{"keysets":[{"connections":[{"res":"connections/9"}],"priority":3,"keys":[]}]}})";

struct Controller : testing::Test, BridgeRig {
    Controller() {
        // Writes an ICCtrlEvExternal as "k" and its subtype and any other event as its type
        // number, each followed by a space: "16 k1 " is an event of type 16 and then an external
        // one of subtype 1.
        client.registerCallBack([this](const IClientEvent& event) {
            const auto* own = event.As<ICCtrlEvExternal>();
            raised += (own ? "k" + std::to_string(own->subType) : std::to_string(static_cast<int>(event.type))) + " ";
        });
    }

    // Only queues the log-on. Nothing connects until RunActions, which is why a log-off in between
    // can still discard it.
    void Ask(long type) { client.logon("127.0.0.1", server.calls.GetListenPort(), "ann", "secret", type); }

    // The peer's call type, the mode, the keys, the role and the configuration are all in place
    // before the log-on is asked for, so the connection starts with them.
    void LogOn(int mode, IClientCommandIF::ConnectionType type) {
        const bool matrix = type == ConnectionType_Meridax;
        server.calls.incomingType = matrix ? IVPConnectionType::Matrix : IVPConnectionType::Ivr;
        client.setAppMode(mode);
        client.ksCreateKey(0, matrix ? kButton : kChannel);
        client.ksCreateKey(0, kChannel + 1);
        client.setRole(7, kRole, true);
        client.setConfig(matrix ? EConnectionType::Matrix : EConnectionType::Server, 2, 16000, 48000, 48000, 0);
        Ask(type);
        client.RunActions();
        // The id can be looked up only after RunActions has made the connection. A matrix
        // connection is found by the bare user name with an empty key, a server one by the
        // prefixed name and the low 32 bits of the hash of "ann".
        id = matrix ? core.GetConnectionID("ann", {})
                    : core.GetConnectionID("client_ivr.tvn.ann",
                                           Presence::ParticipantKey{static_cast<std::uint32_t>(CityHash64("ann"))});
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on without a link and fails further down.
        ASSERT_TRUE(StepUntil([this] { return server.IsLinked(); }));
        // A link alone does not finish the log-on: each kind of peer has its own exchange to
        // complete first.
        matrix ? Matrix("80") : Authenticate();
        raised.clear();
    }

    // Takes the message as hex, in which spaces are allowed, and puts the same six bytes in front
    // of each one. Its effects are in place on return.
    void Matrix(const std::string& portMessage) {
        server.SendBytes(FromHex("00000001 0000" + portMessage));
        Settle();
    }

    // The list gives conference 9 its name and the status then confirms it. The number has to
    // match the one in kRole, or no key would take the conference.
    void JoinTheStage() {
        server.Send(CVsMsgConferenceList{CVsConferenceItem{.id = Presence::ConferenceKey{9}, .name = "Stage"}});
        server.Send(CVsMsg2x8{CVsMessage::CMD_UPDATE_CONF_STATUS_OK, 9, 1});
        Settle();
    }

    // Declared before the client, and so destroyed after it: the client's callback writes here for
    // as long as the client exists.
    std::string raised;
    IClientController client{core, nullptr};
};

TEST_F(Controller, TheModeDecidesWhichLogOnsAreTakenAndWhichConnectionTheyUse) {
    // Each row holds the mode, the type asked for, and the expected matrix and server status: -1
    // means no such connection, 0 one that is not up yet. Mode 0, for example, takes type 4 on the
    // matrix side but refuses type 3. The row {4, 4, 0, -1} has to stay last, because the check
    // after the loop needs the matrix connection it leaves behind.
    const std::tuple<int, long, int, int> rows[] = {{0, 4, 0, -1}, {0, 3, -1, -1}, {1, 4, -1, -1}, {1, 1, -1, -1},
                                                    {2, 6, -1, 0}, {4, 1, -1, 0},  {4, 4, 0, -1}};
    for (const auto& [mode, type, matrix, other] : rows) {
        // Removes what the row before connected, so that a refused log-on really shows -1.
        client.logoff(false);
        client.setAppMode(mode);
        Ask(type);
        client.RunActions();
        EXPECT_EQ(client.getConnectionStatus(EConnectionType::Matrix), matrix) << mode << " " << type;
        EXPECT_EQ(client.getConnectionStatus(EConnectionType::Server), other) << mode << " " << type;
    }

    // Beside a matrix connection the mixed mode takes no more.
    Ask(3);
    client.RunActions();
    EXPECT_EQ(client.getConnectionStatus(EConnectionType::Server), -1);
}

TEST_F(Controller, ALogOffDiscardsQueuedLogOnsAndNoEventFollowsIt) {
    LogOn(0, ConnectionType_Meridax);
    EXPECT_EQ(client.getConnectionStatus(EConnectionType::Matrix), 1);
    // This second log-on is still queued when the log-off comes. If it survived, RunActions would
    // connect again and the status would not be -1.
    Ask(4);
    client.logoff(false);
    client.RunActions();
    Settle();
    EXPECT_EQ(client.getConnectionStatus(EConnectionType::Matrix), -1);
    EXPECT_EQ(server.calls.GetNumberOfActiveConnections(), 0U);
    EXPECT_EQ(raised, "");
}

TEST_F(Controller, AMatrixTalkKeyOpensTheGateUntilTheMatrixDecidesOrTwoSecondsPass) {
    LogOn(0, ConnectionType_Meridax);
    Matrix("87 04 00 0f 00 01 00");
    Matrix("87 04 00 0f 02 01 20");
    // The answer that leaves the gate open comes last, since each round starts by expecting a
    // muted gate.
    const std::pair<const char*, bool> answers[] = {
        {nullptr, true}, {"87 1c ff 00 00 00 00", true}, {"87 1c ff 00 00 00 cc", false}};
    for (const auto& [answer, mutedInTheEnd] : answers) {
        EXPECT_TRUE(client.isOutgoingAudioMuted());
        client.updateKey(kButton, 0, 1);
        time.RunFor(1500ms);
        EXPECT_FALSE(client.isOutgoingAudioMuted());
        if (answer) Matrix(answer);
        // 1500 ms and 600 ms make 2100 ms since the press, just past the two seconds. Without an
        // answer the gate has shut by then; the last answer keeps it open beyond them.
        time.RunFor(600ms);
        EXPECT_EQ(client.isOutgoingAudioMuted(), mutedInTheEnd) << (answer ? answer : "no answer");
    }
}

TEST_F(Controller, OnlyLabelsOfCreatedKeysReachTheHostAndTheLastOneMakesThePanelReady) {
    LogOn(0, ConnectionType_Meridax);
    // Bytes 01 04 00 name kButton and 01 04 01 the button after it, which is created along with it
    // as a pair. Four labels arrive, yet only two events are raised.
    for (const char* key : {"01 04 00", "01 08 00", "01 04 01", "01 00 0a"})
        Matrix(std::string{"a9"} + key + "00 0000 00 01 0041");
    EXPECT_EQ(raised, "16 k1 ");
    EXPECT_EQ(client.ksGetLabel(kButton + 1), U"A");

    // This mode has no reply key.
    client.updateKey(kReplyKey, 1, 1);
    EXPECT_TRUE(client.isOutgoingAudioMuted());
    EXPECT_EQ(client.ksGetIntercomState(kReplyKey, 0), 0);
}

TEST_F(Controller, ConferencesReachTheKeysetsOfTheRoleAndTheLastTalkKeyClosesTheGate) {
    LogOn(1, ConnectionType_IpInterface);
    JoinTheStage();
    EXPECT_EQ(raised, "k3 5 k1 k4 k4 9 ");
    EXPECT_EQ(client.ksGetLabel(kChannel), U"Stage");
    EXPECT_TRUE(client.ksIsKeyOnline(kChannel) && !client.ksIsKeyOnline(kChannel + 1));
    EXPECT_EQ(manager.GetCallList().GetCall(*manager.GetCallList().GetTaskById(id))->GetConfigKey(),
              "127.0.0.1.role.7");

    // The gate stays open while at least one talk key is down. Releasing kChannel leaves kChannel
    // + 1 holding it, and only the second release mutes. The key after kChannel counts although it
    // has no conference, as the role has a single keyset.
    const std::tuple<GlobalKey, int, bool> presses[] = {
        {kChannel, 1, false}, {kChannel + 1, 1, false}, {kChannel, 0, false}, {kChannel + 1, 0, true}};
    for (const auto& [key, state, muted] : presses) {
        client.updateKey(key, EKeyIndicator_Talk, state);
        EXPECT_EQ(client.isOutgoingAudioMuted(), muted);
    }
}

TEST_F(Controller, ATalkKeyThatWasDownDuringAResetOpensTheGateAgain) {
    LogOn(1, ConnectionType_IpInterface);
    client.updateKey(kChannel, EKeyIndicator_Talk, 1);
    // The reset mutes although the key was never released. The press that follows has the same
    // state, 1, as the one before, so it would be taken for a repeat if the reset did not also
    // forget that the key was down.
    client.resetAllKeysets(false, "test");
    EXPECT_TRUE(client.isOutgoingAudioMuted());
    client.updateKey(kChannel, EKeyIndicator_Talk, 1);
    EXPECT_FALSE(client.isOutgoingAudioMuted());
}

TEST_F(Controller, TheMixedModeKeepsTheFailuresOfTheMatrixFromTheHost) {
    LogOn(4, ConnectionType_Meridax);
    // The same failure is sent in both modes: mode 4 keeps it from the host, mode 0 raises it as
    // 22. The last one carries the id of no connection of this client and adds nothing, so a
    // single "22 " remains.
    client.OnEvent(IClientMdxAuthticationFailed{id, {1, true}});
    EXPECT_EQ(raised, "");
    client.setAppMode(0);
    client.OnEvent(IClientMdxAuthticationFailed{id, {1, true}});
    client.OnEvent(IClientMdxAuthticationFailed{id + 1, {1, true}});
    EXPECT_EQ(raised, "22 ");
}

TEST_F(Controller, EventsWithoutAHandlerReachTheHostAndOnlyUnsupportedOnesAreLogged) {
    LogOn(1, ConnectionType_IpInterface);
    const std::pair<int, bool> cases[] = {{2, false}, {6, true}, {18, false}, {24, true}, {31, true}};
    for (const auto& [type, logged] : cases) {
        // A new capture for each case, because Contains matches parts of lines: the text for type
        // 2 would also be found in a line about type 24.
        LogCapture log;
        client.OnEvent(IClientCnctEvent{ClientEventType{type}, id});
        EXPECT_EQ(std::exchange(raised, ""), std::to_string(type) + " ");
        EXPECT_EQ(log.Contains("Received Unsupported event type " + std::to_string(type)), logged) << type;
    }
}

TEST_F(Controller, VolumesAreScaledClampedAndStoredUnderAKeyThatTheStoreTakes) {
    LogOn(1, ConnectionType_IpInterface);
    JoinTheStage();
    client.setRole(7, kRole, false);
    // The name ends up inside a store key, where "=" becomes %3D and the line break %0A, while the
    // space stays as it is.
    client.setUserName("a=b\nc d");
    JoinTheStage();

    const Presence::ParticipantConfLinkKey link{manager.GetCallList().GetTaskById(id)->GetKey(),
                                                Presence::ConferenceKey{9}};
    // The volume sent is twice the one set, held within 0 to 65535: 300 gives 600, 40000 would
    // give 80000 and is cut to 65535, and -5 gives 0. The store keeps the number as the host set
    // it, even -5.
    for (const auto& [volume, sent] : {std::pair{300, 600}, {40000, 65535}, {-5, 0}}) {
        client.ksSetCurrentVolume(kChannel, volume);
        Settle();
        EXPECT_EQ(model->GetParticipantConfLink(link)->GetVolume(), sent);
        EXPECT_EQ(store->GetInteger("Connection", "127.0.0.1.client_ivr.tvn.a%3Db%0Ac d.conf.9.volume", 0), volume);
    }
}

TEST_F(Controller, TheModeTheCodecAndTheNetworkGiveThePacketAndJitterSettings) {
    struct Row {
        int mode, codec, network;
        std::array<int, 4> packetMinMaxBlock;
    };
    // In mode 2 neither codec nor network makes a difference here. In mode 0 both count: codec 2
    // on network 2 gets the large buffers, while changing either the network to 0 or the codec to
    // 6 gives the small ones.
    const Row rows[] = {
        {2, 5, 2, {20, 40, 500, 5}}, {2, 2, 7, {20, 40, 500, 5}}, {1, 4, 4, {16, 100, 800, 8}},
        {0, 2, 2, {48, 80, 600, 8}}, {0, 2, 0, {16, 32, 160, 8}}, {0, 6, 2, {16, 32, 160, 8}},
    };
    for (const auto& row : rows) {
        const auto which = row.mode == 0 ? EConnectionType::Matrix : EConnectionType::Server;
        client.setAppMode(row.mode);
        client.setConfig(which, row.codec, 16000, 48000, 48000, row.network);
        EXPECT_EQ(
            (std::array{client.getAudioSampleDuration(which), static_cast<int>(config->GetMinimumJitter()),
                        static_cast<int>(config->GetMaximumJitterBuffer()), config->GetAudioDriverCaptureBufferSize()}),
            row.packetMinMaxBlock)
            << &row - rows;
    }

    // The codec index is written straight into the configuration, so a call that applies the
    // configuration, here setAudioRate, has to follow before the codec type and frame size can be
    // read.
    client.setAppMode(4);
    config->SetCodecIndex(23);
    client.setAudioRate(48000, 48000);
    EXPECT_EQ(config->GetCodecType(), CodecType::Speex);
    EXPECT_EQ(config->GetMeridaxConfig().GetCodecFrameSize(), 40);
}

TEST_F(Controller, InTheMixedModeANetworkConfigurationThatChangesNothingKeepsTheCallsAndTheirEncryption) {
    LogOn(4, ConnectionType_Meridax);
    // Set after the log-on, so that applying the configuration anew would show by overwriting it.
    config->SetEncryption(EncryptionMode::Enabled);
    client.OnEvent(IClientMdxNetworkType{id, {}});
    Settle();
    EXPECT_EQ(raised, "23 ");
    EXPECT_EQ(client.getConnectionStatus(EConnectionType::Matrix), 1);
    EXPECT_EQ(config->GetEncryption(), EncryptionMode::Enabled);
}

TEST_F(Controller, AMatrixCannotFloodTheLogWithEventsThatAreOnlyLogged) {
    constexpr int kBurst = 1000;
    LogOn(4, ConnectionType_Meridax);
    const LogCapture log{2};
    const auto unsupported = [this](int type) { return std::make_shared<IClientCnctEvent>(ClientEventType{type}, id); };
    const std::pair<std::shared_ptr<const IClientEvent>, std::string> floods[] = {
        {std::make_shared<IClientMdxNetworkType>(id, MdxNetworkTypeFields{}),
         "IClientController:OnEvent() NetworkType Changed to 0"},
        {unsupported(4), "Received Unsupported event type 4"},
        {unsupported(6), "Received Unsupported event type 6"},
        {unsupported(24), "Received Unsupported event type 24"},
        {unsupported(28), "Received Unsupported event type 28"},
    };
    std::string forwarded;
    // What one round must raise, "23 4 6 24 28 ". The host gets every event of the burst, whether
    // or not its log line is held back.
    for (const auto& [event, line] : floods) forwarded += std::to_string(static_cast<int>(event->type)) + " ";
    // Interleaved, so that no type's flood hides another's first line.
    for (int round = 0; round < kBurst; ++round) {
        for (const auto& [event, line] : floods) client.OnEvent(*event);
        ASSERT_EQ(std::exchange(raised, ""), forwarded);
    }
    Settle();
    for (const auto& [event, line] : floods) EXPECT_EQ(log.Count(line), 1) << line;

    // Once a period has passed, the next event is written with a count: 999 held back in the burst
    // and this one make 1000.
    time.clock.Advance(LogThrottle::kPeriod);
    for (const auto& [event, line] : floods) client.OnEvent(*event);
    EXPECT_EQ(raised, forwarded);
    for (const auto& [event, line] : floods) {
        EXPECT_TRUE(log.Contains(line + " (1000 times since the last such line)")) << line;
    }
    EXPECT_EQ(client.getConnectionStatus(EConnectionType::Matrix), 1);
}

TEST_F(Controller, AMatrixCannotFloodTheLogByRepeatingItsNetworkConfigurationButTheHostsCallsAreEachWritten) {
    constexpr int kBurst = 1000;
    LogOn(4, ConnectionType_Meridax);
    // Stored as the host gave it, out of range, so that each configuration also finds it invalid.
    config->GetMeridaxConfig().SetNetworkType(7);
    // A copy from before the burst; if it is still equal at the end, no call was ended or made
    // meanwhile.
    const auto callsBefore = server.calls.events;
    const LogCapture log{1 | 2 | 4};  // The levels that are on by default.
    const std::string lines[] = {"IClientController applyConfig", "networkType is: 7", "Invalid networkType7"};
    // The line break ends the match, so that a line carrying a repeat count is not taken for the
    // plain one.
    const auto written = [&log](const std::string& line) { return log.Count(line + "\n"); };

    const IClientMdxNetworkType configuration{id, {}};
    for (int round = 0; round < kBurst; ++round) {
        client.OnEvent(configuration);
        ASSERT_EQ(std::exchange(raised, ""), "23 ");
    }
    Settle();
    for (const auto& line : lines) EXPECT_EQ(written(line), 1) << line;

    // The host's own calls are not throttled: two more plain lines make three, although neither
    // call changes a value. They leave the matrix's count alone as well, which still reaches 999 +
    // 1 = 1000 below.
    client.setAudioRate(48000, 48000);
    client.setAudioRate(48000, 48000);
    for (const auto& line : lines) EXPECT_EQ(written(line), 3) << line;

    time.clock.Advance(LogThrottle::kPeriod);
    client.OnEvent(configuration);
    EXPECT_EQ(std::exchange(raised, ""), "23 ");
    for (const auto& line : lines) EXPECT_EQ(written(line + " (1000 times since the last such line)"), 1) << line;

    // Nothing changed, so the calls stay as they are, and the panel goes on.
    Settle();
    EXPECT_EQ(server.calls.events, callsBefore);
    EXPECT_EQ(client.getConnectionStatus(EConnectionType::Matrix), 1);
    Matrix("a9 01 04 00 00 0000 00 01 0041");
    EXPECT_EQ(raised, "16 ");
    EXPECT_EQ(client.ksGetLabel(kButton), U"A");
}

TEST_F(Controller, KeysRolesAndEventsMayComeFromThreeThreadsUntilItStops) {
    LogOn(1, ConnectionType_IpInterface);
    // The returned thread repeats the work until it is destroyed; the destructor of a jthread asks
    // it to stop and joins it. Both threads therefore end before the fixture's client does.
    const auto repeat = [](std::function<void()> work) {
        return std::jthread{[work = std::move(work)](const std::stop_token& stop) {
            for (; !stop.stop_requested(); std::this_thread::sleep_for(100us)) work();
        }};
    };
    const auto host = repeat([this] {
        for (const int state : {1, 0}) client.updateKey(kReplyKey, EKeyIndicator_Talk, state);
        client.setRole(7, kRole, false);
    });
    const auto runner = repeat([this] { client.RunActions(); });
    for (int round = 0; round < 20; ++round) {
        client.OnEvent(ICConfSignalEvent{id, 9, {ConferenceSignal::Call, true}});
        JoinTheStage();
    }

    // The other two threads are still calling the client here, so stopping has to hold against key
    // presses, role changes and RunActions that arrive during and after it.
    client.stop();
    EXPECT_FALSE(client.ksCreateKey(0, kChannel + 2));
    EXPECT_EQ(client.getConnectionStatus(EConnectionType::Server), -1);
}

}  // namespace
