// The manager's socket, and the life of its connections.
#include <gtest/gtest.h>

#include <sstream>

#include "calls/support/loopback.h"
#include "ivp/call/processor.h"
#include "ivp/frame_pool.h"
#include "ivp/support/wire_peer.h"
#include "refused_non_blocking.h"
#include "support/hex.h"
#include "support/log_capture.h"

using namespace std::chrono_literals;

namespace {

using Texts = std::vector<std::string>;
using State = IVPConnection::State;

class Manager : public testing::Test, public LoopbackManagers {
protected:
    /// Lets go of the connection and says whether its call then leaves the table.
    bool Ends(std::shared_ptr<IVPConnection>& connection) {
        const auto call = std::exchange(connection, nullptr)->GetProcessor();
        return time.RunUntil([&] { return !call->linked; }, 200ms);
    }

    std::shared_ptr<IVPConnection> Dial(const sIVPConnectionParam& parameters) {
        auto connection = client.ContactRemoteIVP(parameters, client.ReserveAvailableCallNumber());
        time.Step(30);
        return connection;
    }
};

TEST_F(Manager, ACallConnectsCarriesDataAndHangsUpWithoutLoggingAKey) {
    LogCapture log;
    auto parameters = Parameters();
    parameters.Encrypted = true;
    parameters.DisplayName = "Stage left";
    auto call = Connect(parameters);
    EXPECT_EQ(call.server->GetDisplayname(), "Stage left");
    EXPECT_EQ(call.server->GetRemoteCallNumber(), call.client->GetLocalCallNumber());
    EXPECT_TRUE(call.server->IsEncrypted());
    EXPECT_EQ(client.FindConnection(call.client->GetToken()), call.client);
    std::ostringstream printed;
    printed << *call.client;
    EXPECT_EQ(printed.str(),
              "name:operator rmtIp:127.0.0.1 lclCallNb:" + std::to_string(call.client->GetLocalCallNumber()));

    EXPECT_TRUE(call.client->WriteData(FromHex("0102")));
    EXPECT_FALSE(call.client->WriteData(ByteVector(5847)));
    time.Step(10);
    EXPECT_EQ(server.TakeData(*call.server), std::vector<ByteVector>{FromHex("0102")});

    EXPECT_TRUE(client.Disconnect(call.client->GetToken(), ""));
    EXPECT_TRUE(client.DisconnectAll());
    time.RunFor(1s);
    EXPECT_EQ(client.events, (Texts{"connected", "disconnected 0 Local Disconnect"}));
    EXPECT_EQ(server.events, (Texts{"offered", "connected", "disconnected 3 Local Disconnect"}));
    EXPECT_EQ(client.GetNumberOfActiveConnections() + server.GetNumberOfActiveConnections(), 0U);
    EXPECT_FALSE(client.Disconnect(call.client->GetToken(), ""));

    EXPECT_TRUE(call.client->GetProcessor()->linked) << "the number of a held connection was given away";
    EXPECT_TRUE(Ends(call.client) && Ends(call.server));
    EXPECT_EQ(CountFrames().held, 0U);
    EXPECT_FALSE(log.Contains(kTestKey));
}

TEST_F(Manager, AHookMayHangUpAndDropTheLastHold) {
    server.onConnected = [](const auto& connection) { connection->OnNetworkTimeout(); };
    Dial(Parameters());
    EXPECT_EQ(server.events, (Texts{"offered", "connected", "disconnected 21 Network Timeout"}));
    EXPECT_TRUE(server.newestCall.expired() && client.newestCall.expired());
}

TEST_F(Manager, ACallThatCannotBePlacedLeavesNoTrace) {
    auto parameters = Parameters();
    parameters.Encrypted = true;
    parameters.EncryptionKey = "short";
    const auto number = client.ReserveAvailableCallNumber();
    EXPECT_FALSE(client.ContactRemoteIVP(parameters, number));
    EXPECT_EQ(client.GetNumberOfActiveConnections(), 0U);
    EXPECT_TRUE(client.events.empty());

    time.Step(10);
    EXPECT_TRUE(client.ContactRemoteIVP(Parameters(), number));
    EXPECT_FALSE(client.ContactRemoteIVP(Parameters(), number));
}

TEST_F(Manager, DisconnectingByNameEndsTheOldestCallWithoutTellingThePeer) {
    auto first = Connect();
    const auto second = Connect();
    EXPECT_EQ(client.FindConnectionWithSameUsername(first.client), second.client);
    EXPECT_FALSE(client.Disconnect(0, "nobody"));
    EXPECT_TRUE(client.Disconnect(0, "operator"));
    EXPECT_EQ(first.client->GetState(), State::Disconnected);
    EXPECT_TRUE(Ends(first.client));
    EXPECT_EQ(client.FindConnection("operator"), second.client);
    EXPECT_EQ(first.server->GetState(), State::Connected);
}

TEST_F(Manager, PendingCallsWaitUnderTheirNumberAndDeniedOnesDoNot) {
    auto parameters = Parameters();
    server.answer = eIVPAnswerCallResponse::Deny;
    parameters.UserName = "ivr.7.x";
    EXPECT_EQ(Dial(parameters)->GetCallEndReasonString(), "Call Denied");
    EXPECT_FALSE(server.TakeConnectionFromWaitingList(7));

    server.answer = eIVPAnswerCallResponse::Pending;
    std::shared_ptr<IVPConnection> wanted;
    for (const char* name : {"ivr.42.old", "ivr.42.new", "ivrx.42", "ivr"}) {
        parameters.UserName = name;
        const auto call = Dial(parameters);
        if (parameters.UserName == "ivr.42.new") wanted = call;
    }
    EXPECT_FALSE(wanted->PauseMedia(IVPConnection::Direction::Both));
    EXPECT_FALSE(server.TakeConnectionFromWaitingList(0));
    EXPECT_TRUE(server.TakeConnectionFromWaitingList(42)->AnsweringCall(eIVPAnswerCallResponse::AnswerNow));
    EXPECT_TRUE(time.RunUntil([&] { return wanted->GetState() == State::Connected; }, 1s));
}

TEST_F(Manager, ThereIsNoBuiltInKeyButOneCanBeProvided) {
    EXPECT_TRUE(IVPManager{}.OnGetEncryptionKeys().empty());
    server.SetDefaultDecryptionKey("");
    const auto call = Dial(Parameters());
    ASSERT_EQ(server.keyRequests.size(), 1U);
    server.ProvideDecryptionKey(server.keyRequests[0], kTestKey);
    EXPECT_TRUE(time.RunUntil([&] { return call->GetState() == State::Connected; }, 1s));
}

TEST_F(Manager, ATakenPortFailsInitializationAndMovesAResumeUpwards) {
    const WirePeer squatter;
    IVPManager manager;
    manager.SetListenPort(squatter.Port());
    EXPECT_FALSE(manager.Initialize(nullptr));
    EXPECT_TRUE(manager.StartSocketCommunication());
    EXPECT_GT(manager.GetListenPort(), squatter.Port());

    FCSock last;
    ASSERT_TRUE(last.Open(true));
    if (!last.Listen(65535)) GTEST_SKIP() << "another process has the last port, and may let it go at any moment";
    manager.SetListenPort(65535);
    EXPECT_FALSE(manager.StartSocketCommunication());
    EXPECT_EQ(manager.GetListenPort(), 65535);
}

TEST_F(Manager, ASocketThatStaysBlockingIsLoggedAndUsed) {
    const LogCapture log;
    {
        const RefusedNonBlocking refusal;
        ASSERT_TRUE(client.StartSocketCommunication());
    }
    EXPECT_EQ(
        log.Count("L004 MODULE:General IVPManager: fcntl F_SETFL ERROR: Failed to set socket in NON-blocking mode"), 1)
        << log.Text();
    auto call = Connect();
    EXPECT_TRUE(call.client->WriteData(FromHex("0102")));
    time.Step(10);
    EXPECT_EQ(server.TakeData(*call.server), std::vector<ByteVector>{FromHex("0102")});
}

TEST_F(Manager, APausedSocketHoldsDataBackUntilItIsResumed) {
    WirePeer peer;
    client.StopSocketCommunication();
    Dial(LoopbackParameters(peer.Port()));
    EXPECT_TRUE(peer.Take().empty());
    ASSERT_TRUE(client.StartSocketCommunication());
    time.Step(10);
    EXPECT_EQ(peer.Take().size(), 1U);
    ASSERT_TRUE(client.InitializeIvpSocket());
    time.RunFor(2s);
    EXPECT_EQ(peer.Take().size(), 1U);
}

TEST_F(Manager, AConnectionMayOutliveItsManagerAndItsDriverManager) {
    auto audio = std::make_unique<IVPMediaAudioDriverManager>();
    auto manager = std::make_unique<IVPManager>();
    ASSERT_TRUE(manager->Initialize(audio.get()));
    auto call = manager->ContactRemoteIVP(Parameters(), 0);
    ASSERT_TRUE(time.RunUntil([&] { return call->GetState() == State::Connected; }));
    manager.reset();
    EXPECT_FALSE(audio->InitDeregisterIvpConnection(call->GetToken(), 0)) << "it was left registered";
    audio.reset();

    time.Step(10);
    EXPECT_EQ(call->GetState(), State::Disconnected);
    EXPECT_EQ(call->GetUsername(), "operator");
    EXPECT_FALSE(call->WriteData(FromHex("01")));
    call->Disconnect("late");
    call.reset();
    time.Step(10);
}

/// Lets go of a call only when it is told that its streams are idle, and never of one that it does not know.
struct TwoPhaseDrivers : IVPMediaAudioDriverManager {
    bool RegisterIvpConnection(ConnectionToken token, direct_ap_* processor, int channel, void* userData) override {
        return !refusing && IVPMediaAudioDriverManager::RegisterIvpConnection(token, processor, channel, userData);
    }
    bool InitDeregisterIvpConnection(ConnectionToken token, int /*channel*/) override {
        if (auto* entry = Connections().GetConnectionEntry(token)) entry->removable = true;
        return true;
    }
    bool FinishDeregisterIvpConnection(ConnectionToken token) override {
        ++asked;
        const auto* entry = Connections().GetConnectionEntry(token);
        return !busy && entry && entry->removable && Connections().RemoveConnectionEntry(token);
    }
    direct_ap_* Registered(ConnectionToken token) const {
        const auto* entry = Connections().GetConnectionEntry(token);
        return entry ? entry->processor : nullptr;
    }

    bool refusing = false;
    bool busy = false;
    int asked = 0;
};

class Registration : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(manager.Initialize(&drivers)); }

    /// Every call that the peer answers gets the same token.
    std::shared_ptr<IVPConnection> Call() {
        auto call = manager.ContactRemoteIVP(LoopbackParameters(peer.Port()), 0);
        peer.Send(manager.GetListenPort(),
                  FullFrameBytes({.source = 7, .destination = call->GetLocalCallNumber(), .kind = FrameKind::Answer}));
        EXPECT_TRUE(time.RunUntil([&] { return call->GetState() == State::Connected; }));
        return call;
    }

    SteppedScheduler time;
    LogCapture log;
    WirePeer peer;
    TwoPhaseDrivers drivers;
    IVPManager manager;
};

TEST_F(Registration, TheMediaProcessorLastsUntilTheDriverManagerLetsGo) {
    drivers.busy = true;
    Call()->Hangup("bye");
    time.Step(10);
    EXPECT_EQ(drivers.asked, 10);
    EXPECT_FALSE(log.Contains("Audio Processor DTOR"));
    drivers.busy = false;
    time.Step(10);
    EXPECT_EQ(drivers.asked, 11);
    EXPECT_TRUE(log.Contains("Audio Processor DTOR"));
}

TEST_F(Registration, ACallThatWasRefusedIsNotAskedAboutForEver) {
    drivers.refusing = true;
    Call()->Hangup("bye");
    time.Step(10);
    EXPECT_EQ(drivers.asked, 0);
    EXPECT_TRUE(log.Contains("Audio Processor DTOR"));
}

TEST_F(Registration, ANewerCallWithTheSameTokenTakesTheOlderOnesPlace) {
    auto older = Call();
    drivers.busy = true;
    const auto newer = Call();
    const auto token = newer->GetToken();
    ASSERT_EQ(older->GetToken(), token);
    EXPECT_EQ(manager.FindConnection(token), newer);
    EXPECT_EQ(drivers.Registered(token), older->GetMediaProcessor());

    drivers.busy = false;
    time.Step(2);
    EXPECT_EQ(drivers.Registered(token), newer->GetMediaProcessor());
    std::exchange(older, nullptr)->Hangup("bye");
    time.Step(10);
    EXPECT_EQ(drivers.Registered(token), newer->GetMediaProcessor());
}

}  // namespace
