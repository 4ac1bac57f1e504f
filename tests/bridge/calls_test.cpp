/*
 * Tests how the client sets up, keeps and ends calls, against a server that lives in the same rig.
 * A test dials through the core, steps the rig until the awaited state is there, and then compares
 * both ends: the core's status and events, the manager's calls and tasks, and the events the
 * server saw. Stepping by hand makes the order of work repeatable; one test runs the loops on
 * threads instead. The codec rules are tried alone, without a rig.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "bridge/calls/codec_rules.h"
#include "bridge/support/bridge_rig.h"
#include "client/task/client_task.h"
#include "foundation/md5.h"
#include "foundation/system/socket.h"
#include "ivp/call/processor.h"
#include "ivp/information_elements.h"
#include "messages/named_messages.h"
#include "support/log_capture.h"
#include "support/wait.h"

using namespace std::chrono_literals;
using enum IClientCommandIF::ConnectionType;

namespace {

using Events = std::vector<std::string>;

TEST(CodecRules, FrameEachCodec) {
    struct Row {
        CodecType codec;
        int rate, packetMs;
        std::uint32_t bitRate;
        // FrameSize, FrameTime and FramesPerPacket, in this order. FrameTime counts samples: the
        // 80 of G722 at 16000 Hz last 5 ms, so a packet of 16 ms holds 3 frames and leaves 1 ms
        // over.
        std::array<int, 3> sizeTimeFrames;
    };
    // All zeros serve as the mark of a refusal: the rules must then return false and leave the
    // three fields at zero.
    constexpr std::array<int, 3> kRefused{};
    // The Speex rows show the lower limit: a frame lasts 20 ms, so 40 ms hold two, while 8 and 16
    // ms still get one. For Opus the bit rate also shapes the frame: 10 ms are two frames of 240
    // samples at 64 kbit/s, but one of 480 at 32. A packet of 16 ms becomes one frame of 960,
    // which is 20 ms.
    const Row rows[] = {
        {CodecType::G722, 16000, 16, 0, {40, 80, 3}},
        {CodecType::G722, 8000, 16, 0, kRefused},
        {CodecType::Pcm, 48000, 16, 0, {96, 48, 16}},
        {CodecType::WavPack, 24000, 8, 0, {48, 24, 8}},
        {CodecType::Pcm, 44100, 16, 0, kRefused},
        {CodecType::Speex, 16000, 40, 0, {70, 320, 2}},
        {CodecType::Speex, 16000, 8, 0, {70, 320, 1}},
        {CodecType::Speex, 16000, 16, 0, {70, 320, 1}},
        {CodecType::Opus, 48000, 10, 64, {1280, 240, 2}},
        {CodecType::Opus, 48000, 10, 32, {1280, 480, 1}},
        {CodecType::Opus, 48000, 20, 16, {1280, 960, 1}},
        {CodecType::Opus, 48000, 20, 32, {1280, 480, 2}},
        {CodecType::Opus, 48000, 16, 32, {1280, 960, 1}},
        {CodecType::Opus, 48000, 20, 0, kRefused},
        {CodecType{1}, 8000, 20, 0, kRefused},
    };
    for (const auto& row : rows) {
        sIVPConnectionParam call;
        call.CodecFamily = static_cast<std::uint16_t>(row.codec);
        call.CodecConfig.bitRateKbps = row.bitRate;
        EXPECT_EQ(ApplyCodecRules(call, row.rate, std::chrono::milliseconds{row.packetMs}),
                  row.sizeTimeFrames != kRefused);
        EXPECT_EQ((std::array<int, 3>{call.FrameSize, call.FrameTime, call.FramesPerPacket}), row.sizeTimeFrames)
            << &row - rows;
    }
}

TEST(CallSetup, TheRequestCarriesTheNameKeysAndCodecOfEachConnectionType) {
    // The text is user name, user id, codec family, sampling rate, and frame size x frames per
    // packet. With G722, 20 ms make 40x4, four frames of 5 ms. The Meridax row takes the second
    // set of parameters, but at 16000 Hz: 1 ms is 16 samples or 32 bytes, and 8 ms make 32x8.
    const std::pair<IClientCommandIF::ConnectionType, std::string> rows[] = {
        {ConnectionType_Partyline, "ann 42 32 16000 40x4"},
        {ConnectionType_User, "client_ivr.ann.2.8.0.1 42 32 16000 40x4"},
        {ConnectionType_KalimarChannel, "channel_ivr.ann.2.8.0.1 42 32 16000 40x4"},
        {ConnectionType_IpInterface, "ann 42 32 16000 40x4"},
        {ConnectionType_Meridax, "client_ivr.ann 1 64 16000 32x8"},
        {ConnectionType_GenericNoAuth, "client_ivr.ann 1 32 16000 8x20"},
        {ConnectionType_IpInterfaceB, "ann 42 32 16000 40x4"},
    };
    for (const auto& [type, expected] : rows) {
        BridgeRig rig;
        rig.config->SetAndValidateConnectionParameters(false, {EncryptionMode::Enabled, 0, CodecType::G722, 16000, 20});
        // The two sets differ in encryption, codec, rate and packet length, so that a call which
        // takes the wrong one shows in the text or in IsEncrypted.
        rig.config->SetAndValidateConnectionParameters(true, {EncryptionMode::Disabled, 0, CodecType::Pcm, 48000, 8});
        const auto key = type == ConnectionType_GenericNoAuth ? FcMd5::GetMd5HashFromString("annsecret") : kTestKey;
        // Set before the call is placed, because the server needs the matching key for the first
        // request. Without authentication that key is the MD5 of user name and secret together.
        rig.server.calls.SetDefaultDecryptionKey(key);
        rig.Connect(type);

        const auto call = rig.server.calls.newestCall.lock();
        std::ostringstream seen;
        seen << call->GetUsername() << ' ' << call->GetUserId() << ' ' << call->GetCodecFamily() << ' '
             << call->GetSamplingRate() << ' ' << call->GetFrameSize() << 'x' << call->GetFramesPerPacket();
        EXPECT_EQ(seen.str(), expected);
        EXPECT_EQ(call->GetEncryptKey(), key);
        // Whether a type logs on is taken from the attempts that were counted, not from the table.
        // Without a log-on there is no authentication key to pass on, and the field must be empty.
        const bool loggedOn = rig.logins.Attempts(rig.id) > 0;
        EXPECT_EQ(call->GetProcessor()->Get(&CallDetails::authKey), loggedOn ? kTestKey : "") << type;
        EXPECT_EQ(call->IsEncrypted(), type != ConnectionType_Meridax) << type;
    }
}

TEST(CallSetup, APacketShorterThanOneFrameStillCarriesOneThatThePeerTakes) {
    // 16 ms, the default, is less than one 20 ms Speex frame; a call that offered 0 frames a packet would be refused.
    BridgeRig rig;
    rig.config->SetAndValidateConnectionParameters(false, {EncryptionMode::Enabled, 0, CodecType::Speex, 16000, 16});
    rig.Connect(ConnectionType_User);
    EXPECT_EQ(rig.server.calls.newestCall.lock()->GetFramesPerPacket(), 1);
}

TEST(CallSetup, AMediaServerGivenByNameIsLookedUpWhileTheOtherCallsGoOn) {
    BridgeRig rig;
    // The look-up blocks on this promise, so the test decides when the answer comes. It is
    // declared after the rig and so destroyed before it: if the test ends early, the broken
    // promise still releases the waiting look-up.
    std::promise<void> answer;
    const auto answered = answer.get_future().share();
    std::atomic<int> lookUps = 0;
    rig.resolveHost = [&lookUps, answered](const std::string& host) {
        ++lookUps;
        answered.wait();
        return host == "media.studio" ? std::string{"127.0.0.1"} : host;
    };
    rig.Connect(ConnectionType_User);
    rig.Authenticate();
    // Drops the events of the log-on, so that the comparison below sees the status change alone.
    rig.TakeEvents();

    int other = 0;
    rig.core.CreateConnectionGeneric(other, {"bob", ""}, {"studio", 0}, 43,
                                     {"media.studio", rig.server.calls.GetListenPort()}, ConnectionType_IpInterface,
                                     {-1, 10s}, {}, 2, nullptr);
    // From here on the look-up is known to be under way and blocked, which the next steps depend
    // on.
    ASSERT_TRUE(rig.StepUntil([&] { return lookUps == 1; }));
    rig.server.Send(CVsMsgClientStatus{Presence::ParticipantKey{5}, Presence::clienttype_t::Beltpack,
                                       IVPAddress{1, 2, 3, 5}, Presence::clientstatus_t::Online, false, "Bob", 0, 0});
    rig.Settle();
    EXPECT_EQ(rig.TakeEvents(), Events{"status 5 4"}) << "the first call goes on while the look-up waits";
    // The second call is not placed until its address is known.
    EXPECT_EQ(rig.server.calls.GetNumberOfActiveConnections(), 1U);

    answer.set_value();
    EXPECT_TRUE(
        rig.StepUntil([&] { return rig.core.GetConnectionStatus(other) == IClientTask::TaskStatus_CallInProgress; }));
    EXPECT_EQ(rig.server.calls.GetNumberOfActiveConnections(), 2U);
    // The many steps taken while the answer was awaited must not have started further look-ups.
    EXPECT_EQ(lookUps, 1);
}

TEST(CallSetup, AMediaServerThatIsNotFoundFailsTheAttemptAndIsLookedUpAgainAtTheNext) {
    enum class First { NotFound, NoThread, ResolverThrows };
    const std::pair<First, const char*> cases[] = {
        {First::NotFound, "not found"}, {First::NoThread, "no thread"}, {First::ResolverThrows, "the resolver throws"}};
    for (const auto& [first, name] : cases) {
        SCOPED_TRACE(name);
        const bool threadFails = first == First::NoThread;
        BridgeRig rig;
        std::atomic<int> lookUps = 0;
        std::atomic<int> starts = 0;
        rig.resolveHost = [&lookUps, first](const std::string& host) -> std::string {
            const bool firstLookUp = ++lookUps == 1;
            // A name that comes back unchanged counts as not found.
            if (firstLookUp && first == First::NotFound) return host;
            if (firstLookUp && first == First::ResolverThrows) throw std::runtime_error{"no name server"};
            return "127.0.0.1";
        };
        rig.startLookUp = [&starts, threadFails](std::function<void()> body) {
            // The first start fails before the resolver is reached. That is why this case ends
            // with two starts but one look-up, and the other cases with two of each.
            if (++starts == 1 && threadFails) {
                throw std::system_error{std::make_error_code(std::errc::resource_unavailable_try_again)};
            }
            return StartThread(std::move(body));
        };
        const LogCapture log{2};
        int other = 0;
        rig.core.CreateConnectionGeneric(other, {"bob", ""}, {"studio", 0}, 43,
                                         {"media.studio", rig.server.calls.GetListenPort()}, ConnectionType_IpInterface,
                                         {-1, 1s}, {}, 2, nullptr);
        EXPECT_TRUE(rig.StepUntil(
            [&] { return rig.core.GetConnectionStatus(other) == IClientTask::TaskStatus_CallInProgress; }));
        EXPECT_EQ(lookUps, threadFails ? 1 : 2);
        EXPECT_EQ(starts, 2);
        EXPECT_EQ(log.Count("MakeCall() no address for the media server media.studio"), 1);
        EXPECT_EQ(log.Count("could not start the look-up of the media server media.studio"), threadFails ? 1 : 0);
        // The comparison gives 1 for the case that throws and 0 for the others. The text of the
        // exception itself must stay out of the log, as the next check shows.
        EXPECT_EQ(log.Count("the look-up of media.studio ended by an exception"), first == First::ResolverThrows);
        EXPECT_FALSE(log.Contains("no name server"));
    }
}

// Hangs up from the server's side with a cause of the test's choice. A call must have reached the
// server before, since the newest one is used without a check.
void SendHangup(BridgeRig& rig, std::uint8_t causeCode) {
    auto& call = *rig.server.calls.newestCall.lock()->GetProcessor();
    auto frame = new_ivp_protocol_frame(call, FrameKind::Hangup);
    ivp_ie_append_byte(*frame, IE_CAUSE_CODE, causeCode);
    ivp_processor_transmit_protocol(call, std::move(frame));
}

TEST(CallSetup, EachEndGivesItsDisconnectReason) {
    // The number after "ended" is the reason that the client reports: 4 for its own log-off, 3, 2
    // and 1 for the peer's causes 16, 58 and 43. In the last row the server's socket stops and no
    // hang-up is sent, so the client has to notice the silence by itself.
    const std::pair<std::function<void(BridgeRig&)>, const char*> rows[] = {
        {[](BridgeRig& rig) { rig.core.DestroyConnection(rig.id); }, "ended 4"},
        {[](BridgeRig& rig) { SendHangup(rig, 16); }, "ended 3"},
        {[](BridgeRig& rig) { SendHangup(rig, 58); }, "ended 2"},
        {[](BridgeRig& rig) { SendHangup(rig, 43); }, "ended 1"},
        {[](BridgeRig& rig) { rig.server.calls.StopSocketCommunication(); }, "ended 0"},
    };
    for (const auto& [provoke, expected] : rows) {
        BridgeRig rig;
        rig.Connect(ConnectionType_User);
        provoke(rig);
        Events events;
        // Taking the events also removes them from the rig, so the batch that ends the wait is
        // kept for the comparison.
        ASSERT_TRUE(rig.StepUntil([&] { return !(events = rig.TakeEvents()).empty(); })) << expected;
        EXPECT_EQ(events, Events{expected});
    }
}

TEST(CallSetup, ALogOffTellsThePeerItsCause) {
    BridgeRig rig;
    rig.Connect(ConnectionType_User);
    rig.core.DestroyConnection(rig.id);
    // The log-off still has to travel to the server; without these steps its last event would be
    // an earlier one.
    rig.Settle();
    EXPECT_EQ(rig.server.calls.events.back(), "disconnected 3 Local Disconnect");
}

TEST(CallSetup, ALogOffAtAnyPointLeavesNoCallAndNoListedTask) {
    for (const bool answered : {true, false}) {
        // A fresh rig for every count moves the log-off one cycle further into the set-up, from
        // before the first cycle to after the fifteenth. With a silent server the same counts fall
        // into the wait for an answer.
        for (int cycles = 0; cycles < 16; ++cycles) {
            SCOPED_TRACE(testing::Message() << "answered " << answered << ", after " << cycles);
            BridgeRig rig;
            // Stopped before the dialling, so that not even the first request is answered.
            if (!answered) rig.server.calls.StopSocketCommunication();
            rig.Dial(ConnectionType_User);
            rig.Step(cycles);
            rig.core.DestroyConnection(rig.id);
            rig.Settle();

            EXPECT_EQ(rig.manager.GetNumberOfActiveConnections(), 0U);
            EXPECT_EQ(rig.server.calls.GetNumberOfActiveConnections(), 0U);
            EXPECT_TRUE(rig.manager.GetCallList().GetTasks().empty());
        }
    }
}

TEST(CallSetup, ALogOffLeavesNothingWhileTheTaskLoopAndTheCallsRunOnTheirOwnThreads) {
    BridgeRig rig;
    // Runs a step over and over until its thread is asked to stop. The threads are declared after
    // the rig, so they are stopped and joined before it is destroyed.
    const auto repeat = [](auto step) {
        return std::jthread{[step](const std::stop_token& stop) {
            for (; !stop.stop_requested(); std::this_thread::yield()) step();
        }};
    };
    const auto taskLoop = repeat([&] { rig.core.RunCycle(); });
    const auto eventThread = repeat([&] { rig.bus->DispatchQueued(CLASS_IP); });
    // Remembers which call has had its authentication, so that each new one gets it once. It is
    // weak, so that it does not keep an ended call alive, and declared before the thread that uses
    // it, so that it outlives that thread.
    std::weak_ptr<IVPConnection> authenticated;
    const auto ivpThread = repeat([&] {
        rig.time.Step();
        if (!rig.server.IsLinked() || authenticated.lock() == rig.server.calls.newestCall.lock()) return;
        authenticated = rig.server.calls.newestCall;
        rig.server.Send(BridgeRig::Authentication());
    });

    const auto& calls = rig.manager.GetCallList();
    // Points of the set-up at which the log-off strikes: at once, when the task is listed, when
    // the call is in progress, and when the authentication has put the user into the model.
    const std::function<bool()> moments[] = {
        [] { return true; },
        [&] { return !calls.GetTasks().empty(); },
        [&] { return rig.core.GetConnectionStatus(rig.id) == IClientTask::TaskStatus_CallInProgress; },
        [&] { return rig.model->GetParticipant(Presence::ParticipantKey{BridgeRig::kUserId}) != nullptr; },
    };
    for (const auto& hasCome : moments) {
        // Without the port of a log-on server the call is placed at once.
        rig.core.CreateConnectionGeneric(rig.id, {"ann", ""}, {"studio", 0}, BridgeRig::kUserId,
                                         {"127.0.0.1", rig.server.calls.GetListenPort()}, ConnectionType_IpInterface,
                                         {-1, 10s}, {}, 2, nullptr);
        ASSERT_TRUE(WaitUntil(hasCome)) << &hasCome - moments;
        // These commands come from the test's thread while the loops run, right before the
        // log-off, so they may meet a connection in any state. Their results do not matter here.
        rig.core.UpdateConference(rig.id, 9, 2);
        rig.core.SetAudioGains(rig.id, 1, 1);
        rig.core.GetStatistics(rig.id);
        rig.core.DestroyConnection(rig.id);

        // A command fails only once the task loop has let go of the connection.
        ASSERT_TRUE(WaitUntil([&] {
            return !rig.core.ResumeMedia(rig.id, {}) && calls.GetTasks().empty() &&
                   rig.manager.GetNumberOfActiveConnections() == 0;
        })) << &hasCome - moments;
    }
}

TEST(CallSetup, AHangUpEndsTheTasksOwnCallAndNoOtherOfTheSameUser) {
    BridgeRig rig;
    rig.Connect(ConnectionType_IpInterface);
    rig.Authenticate();
    ASSERT_EQ(rig.core.GetConnectionStatus(rig.id), IClientTask::TaskStatus_CallInProgress);

    // The same user through another log-on server, whose call is not answered: it has no token, only the user name of
    // the first.
    rig.server.calls.answer = eIVPAnswerCallResponse::Pending;
    int other = 0;
    rig.core.CreateConnectionGeneric(other, {"ann", ""}, {"backstage", 0}, 43,
                                     {"127.0.0.1", rig.server.calls.GetListenPort()}, ConnectionType_IpInterface,
                                     {-1, 10s}, {}, 2, nullptr);
    // The first call was offered as well, so two offers mean that the second has reached the
    // server and is waiting there when it is destroyed.
    ASSERT_TRUE(rig.StepUntil([&] { return std::ranges::count(rig.server.calls.events, "offered") == 2; }));
    rig.core.DestroyConnection(other);
    ASSERT_TRUE(rig.StepUntil([&] { return rig.manager.GetCallList().GetTasks().size() == 1; }));
    // Gives a hang-up that went to the wrong call the time to arrive before the first call is
    // checked.
    rig.Settle();

    EXPECT_EQ(rig.core.GetConnectionStatus(rig.id), IClientTask::TaskStatus_CallInProgress);
    EXPECT_EQ(rig.manager.GetNumberOfActiveConnections(), 1U);
    EXPECT_EQ(rig.manager.GetCallList().GetTasks().size(), 1U);
    EXPECT_TRUE(rig.server.IsLinked());
}

TEST(CallSetup, SettingsThatNoCallCanHaveEndTheAttemptWithoutTraffic) {
    BridgeRig rig;
    // A matrix call runs at 16 kHz, which Opus is not offered at.
    rig.config->SetAndValidateConnectionParameters(true, {EncryptionMode::Disabled, 0, CodecType::Opus, 48000, 20});
    rig.Dial(ConnectionType_Meridax);
    rig.Settle();
    EXPECT_EQ(rig.core.GetConnectionStatus(rig.id), IClientTask::TaskStatus_ToBeReconnected);
    EXPECT_TRUE(rig.manager.GetCallList().GetTasks().empty());
    // The server saw nothing at all, not even an offer that it could refuse.
    EXPECT_EQ(rig.server.calls.events, Events{});
}

TEST(CallSetup, AnIncomingCallIsAnsweredAndThenDropped) {
    BridgeRig rig;
    auto parameters = LoopbackParameters(rig.manager.GetListenPort());
    // The caller has to use the client's default key, as no log-on has given the two ends another
    // one.
    parameters.EncryptionKey = rig.config->GetDefaultInitialHexKey();
    rig.server.calls.ContactRemoteIVP(parameters, rig.server.calls.ReserveAvailableCallNumber());
    rig.Settle();
    // The call is first connected and then ended, so it was accepted before it was dropped.
    ASSERT_EQ(rig.server.calls.events.size(), 2U);
    EXPECT_EQ(rig.server.calls.events[0], "connected");
    EXPECT_EQ(rig.manager.GetNumberOfActiveConnections(), 0U);
}

TEST(BringUp, TakesTheNextFreePortAndNeverWraps) {
    BridgeRig rig;
    // Starts a second manager from a given base port and returns the port it got, or -1 if it got
    // none. The base must be stored before Initialise. The manager ends with the lambda, so its
    // port is free again afterwards.
    const auto portFrom = [&](int base) {
        rig.store->SetInteger(FCConfig::SECTION_CONNECTION, FCConfig::IVP_BASE_LISTEN_PORT, base);
        IClientIvpManager second;
        return second.Initialise(nullptr) ? second.GetListenPort() : -1;
    };
    // The first manager still holds the base port, so the second must land above it.
    EXPECT_GT(portFrom(rig.manager.GetListenPort()), rig.manager.GetListenPort());
    EXPECT_EQ(rig.time.scheduler->GetTimeResolutionInMiliseconds(), 3U);

    // Whether we get the port or somebody else has it, it is taken.
    FCSock last;
    last.Open(true);
    last.Listen(65535);
    // Nothing lies above 65535, so bringing up the manager must fail and not go on from a low
    // port.
    EXPECT_EQ(portFrom(65535), -1);
}

TEST(Statistics, AreRefreshedEachMinuteAndGoWithTheCall) {
    BridgeRig rig;
    rig.Connect(ConnectionType_User);
    // Fetched while the call is up: the task is gone after the log-off, but the token is still
    // needed to ask for its statistics.
    const auto token = rig.manager.GetCallList().GetTaskById(rig.id)->GetDataConnectionToken();
    rig.manager.GetCallStatistics().AddIncomingDataPacket(token, 5);
    EXPECT_EQ(rig.core.GetStatistics(rig.id).dataBytesReceived, 5U);

    // Once the minute is over the figures are those of the latest interval: it lasts more than 59
    // seconds, and the 5 bytes counted before are no longer in it.
    rig.time.RunFor(60s);
    EXPECT_GT(rig.core.GetStatistics(rig.id).statsTimeIntervalInMs, 59'000U);
    EXPECT_EQ(rig.core.GetStatistics(rig.id).dataBytesReceived, 0U);

    rig.core.DestroyConnection(rig.id);
    rig.Settle();
    // A token whose call has ended yields default statistics, not the last ones of the call.
    EXPECT_EQ(rig.manager.GetStatistics(token), IClientConnectionStatistics{});
}

}  // namespace
