/*
 * Checks how data endpoints keep, notify and release their connections, first over a fake channel
 * and then at both ends of a loopback call. TextEndpoint records what it is told as strings, with
 * messages and link changes in one list, so their order can be checked too. In the call tests the
 * managers' callbacks hand each call to its endpoint when it connects and take it back when it
 * ends. Timeouts run on stepped time; only the test with a second thread also waits in real time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "calls/support/loopback.h"
#include "datalink/ivp_data_connection.h"
#include "datalink/ivp_data_endpoint.h"
#include "datalink/support/fake_channel.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"
#include "support/wait.h"

using namespace std::chrono_literals;

namespace {

using Texts = std::vector<std::string>;

/// An endpoint whose protocol is plain text, and which writes down what it is told.
class TextEndpoint : public IvpDataEndpoint {
public:
    Texts Events() { return std::exchange(events, {}); }

    Texts events;
    std::function<void()> onText = [] {};

private:
    struct Connection : IvpDataConnection {
        using IvpDataConnection::IvpDataConnection;
        void OnReceive(ByteSpan message) override {
            auto& endpoint = static_cast<TextEndpoint&>(GetEndPoint());
            // The hook runs before the message is recorded, so whatever it causes comes first in
            // the list: a hang-up gives "down" and then the text marked "while down".
            endpoint.onText();
            endpoint.events.push_back(std::string{AsText(message)} + (IsConnected() ? "" : " while down"));
        }
    };

    std::shared_ptr<CDataConnection> CreateConnection(DataToken token,
                                                      const std::shared_ptr<IVPConnection>& call) override {
        return std::make_shared<Connection>(*this, token, call);
    }
    void OnConnected(DataToken) override { events.emplace_back("up"); }
    void OnDisconnected(DataToken) override { events.emplace_back("down"); }
    void OnKeepAliveMissed(DataToken) override { events.emplace_back("missed"); }
    void OnKeepAliveRecovered(DataToken) override { events.emplace_back("recovered"); }
    void OnReset(const std::shared_ptr<CDataConnection>&) override { events.emplace_back("reset"); }
};

TEST(DataEndPoint, KeepsOneConnectionForEachToken) {
    CDataEndPoint endpoint;
    const auto first = std::make_shared<CDataConnection>(endpoint, 7);
    endpoint.AddConnection(first);
    // A second connection for a token in use is dropped and the first one stays. Removing the
    // unknown token 8 does nothing.
    endpoint.AddConnection(std::make_shared<CDataConnection>(endpoint, 7));
    endpoint.RemoveConnection(8);
    EXPECT_EQ(endpoint.LookupConnection(7), first);
    EXPECT_FALSE(first->Open("user", "1"));
    EXPECT_EQ(first->Send(AsBytes("no channel")), 0);

    endpoint.RemoveConnection(first);
    EXPECT_FALSE(endpoint.HasConnection(7));
    EXPECT_EQ(endpoint.LookupConnection(7), nullptr);
}

TEST(DataEndPoint, HearsOfALinkOnlyWhileItIsUp) {
    TextEndpoint endpoint;
    auto& channel = AddOverFakeChannel<IvpDataConnection>(endpoint, 7);
    const auto raiseAll = [&] {
        channel.OnKeepAliveMissed();
        channel.OnKeepAliveRecovered();
        channel.OnReset();
        channel.OnDisconnected();
    };
    // The link has not come up yet, so none of the four may reach the endpoint.
    raiseAll();
    channel.OnConnected();
    // Yields missed, recovered and reset but no "down": the reset has already taken the link down,
    // so the disconnect after it is not reported. The second connect and disconnect show that
    // "down" does come without a reset.
    raiseAll();
    channel.OnConnected();
    channel.OnDisconnected();
    raiseAll();
    EXPECT_EQ(endpoint.Events(), (Texts{"up", "missed", "recovered", "reset", "up", "down"}));
}

TEST(DataEndPoint, LogsAndIgnoresWhatIsNotServed) {
    const ManualClock clock;  // The tests before may have used up a throttled line's period.
    CDataEndPoint endpoint;
    auto& channel = AddOverFakeChannel<IvpDataConnection>(endpoint, 7);
    const LogCapture log;
    endpoint.SetPanelReset(7, 3);
    endpoint.NotifyIncomingSipCall(7, "Bob");
    endpoint.RequestConfList(7, true);
    endpoint.OnReceiveSipDialOut("123", 7);
    EXPECT_EQ(log.Count("ignored by this"), 4);
    // The ignored requests must not reach the peer either.
    EXPECT_TRUE(channel.TakeSent().empty());

    endpoint.GetChannelContacts(8);
    EXPECT_TRUE(log.Contains("GetChannelContacts(): LookupConnection(8)"));
    EXPECT_TRUE(log.Contains("GetObservedChannels(): Unlocking connection(8)"));
    endpoint.ModifyPassword(7, "secret", "secret");
    EXPECT_FALSE(log.Contains("secret"));
}

TEST(DataEndPoint, LetsARequestRemoveItsOwnConnection) {
    struct Leaver : IvpDataConnection {
        using IvpDataConnection::IvpDataConnection;
        void SetPTT(int) override {
            GetEndPoint().RemoveConnection(GetToken());
            // The connection has just been taken out of the endpoint while its own method runs.
            // The caller has to hold a reference for that time, or the object would be destroyed
            // under this method; the check after the call shows that the reference is then given
            // up.
            EXPECT_FALSE(weak_from_this().expired());
        }
    };
    CDataEndPoint endpoint;
    AddOverFakeChannel<Leaver>(endpoint, 7);
    const std::weak_ptr<CDataConnection> connection = endpoint.LookupConnection(7);
    endpoint.SetPTT(7, 1);
    EXPECT_TRUE(connection.expired());
}

/// Data connections at both ends of a real call.
class IvpBinding : public testing::Test {
protected:
    // Captures the fixture's pointer by reference, so the callbacks notice when a test destroys
    // the endpoint. A call may end after that, which is why the second one tests the pointer; the
    // first needs an endpoint to be there.
    static void Bind(RecordingManager& manager, const std::unique_ptr<TextEndpoint>& endpoint) {
        manager.onConnected = [&](const auto& ivpCall) { endpoint->OnEstablished(ivpCall); };
        manager.onDisconnected = [&](const auto& ivpCall) {
            if (endpoint) endpoint->OnReleased(ivpCall);
        };
    }

    // Binds only the near end. Without the far one nobody answers on the data link, which is what
    // the test of a link that never comes up needs.
    void Connect() {
        Bind(net.client, near);
        call = net.Connect();
        token = call.client->GetLocalCallNumber();
    }

    void BringUp() {
        // Has to precede Connect, or the server's end of the call could connect with no endpoint
        // to take it.
        Bind(net.server, far);
        Connect();
        ASSERT_TRUE(net.time.RunUntil([&] { return !near->events.empty() && !far->events.empty(); }));
        ASSERT_EQ(near->Events(), Texts{"up"});
        ASSERT_EQ(far->Events(), Texts{"up"});
    }

    void SendFromFar(std::string_view text) {
        // Each end names its connection by its own local call number, so the near token would not
        // do here.
        far->LookupConnection(call.server->GetLocalCallNumber())->Send(AsBytes(text));
    }

    // Pins the timeout to half a second either way: the connection is still there 500 ms before it
    // is due and gone within the second after that. The peer must then learn the reason as well.
    void ExpectNetworkTimeout(std::chrono::seconds after) {
        net.time.RunFor(after - 500ms);
        EXPECT_TRUE(near->HasConnection(token));
        ASSERT_TRUE(net.time.RunUntil([&] { return !near->HasConnection(token); }, 1s));
        EXPECT_EQ(call.client->GetState(), IVPConnection::State::Disconnected);
        EXPECT_EQ(call.client->GetDataProcessor(), nullptr);
        ASSERT_TRUE(net.time.RunUntil([&] { return call.server->GetState() == IVPConnection::State::Disconnected; }));
        EXPECT_EQ(call.server->GetCallEndReasonString(), "Network Timeout");
    }

    LoopbackManagers net;
    std::unique_ptr<TextEndpoint> near = std::make_unique<TextEndpoint>();
    std::unique_ptr<TextEndpoint> far = std::make_unique<TextEndpoint>();
    CallEnds call;
    DataToken token = 0;
};

TEST_F(IvpBinding, CarriesMessagesUntilAHookHangsUp) {
    BringUp();
    const std::weak_ptr<CDataConnection> connection = near->LookupConnection(token);
    // Reporting the same call again must neither replace the connection nor raise a second "up".
    near->OnEstablished(call.client);
    // 4085 bytes have to arrive as a single message.
    const std::string largest(4085, 'x');
    connection.lock()->Send(AsBytes(largest));
    ASSERT_TRUE(net.time.RunUntil([&] { return !far->events.empty(); }));
    EXPECT_EQ(far->Events(), Texts{largest});

    const LogCapture log{8};
    near->onText = [&] { call.client->Hangup("Done"); };
    SendFromFar("bye");
    ASSERT_TRUE(net.time.RunUntil([&] { return !far->events.empty(); }));
    EXPECT_EQ(near->Events(), (Texts{"down", "bye while down"}));
    EXPECT_EQ(far->Events(), Texts{"down"});
    EXPECT_TRUE(connection.expired());
    EXPECT_FALSE(log.Contains("OnNetworkTimeout"));
}

TEST_F(IvpBinding, HangsUpWhenTheLinkNeverComesUp) {
    Connect();
    ExpectNetworkTimeout(4s);
    // Not even "down" is reported, since the link was never up.
    EXPECT_EQ(near->Events(), Texts{});
}

TEST_F(IvpBinding, HangsUpWhenThePeerFallsSilent) {
    BringUp();
    near->SetNetworkTimeout(token, 7s);
    near->SetKeepAliveTime(token, 2s);
    // Silences the far end while the call itself stays up, so only the missing data traffic can
    // cause the timeout.
    far->RemoveConnection(call.server->GetLocalCallNumber());
    ExpectNetworkTimeout(7s);
    EXPECT_EQ(near->Events(), (Texts{"missed", "down"}));
}

TEST_F(IvpBinding, LetsAnotherThreadOutliveTheEndpointWithAConnection) {
    BringUp();
    // Owns a reference of its own and goes on sending until a send returns 0 and the link is down,
    // so it is normally in use when the endpoint goes away.
    std::jthread holder{[connection = near->LookupConnection(token)]() mutable {
        while (connection->Send(AsBytes("x")) > 0 || connection->IsConnected()) std::this_thread::sleep_for(100us);
        connection.reset();
    }};
    // The holder runs in real time while the network's time is stepped, so the steps are repeated
    // until one of its messages has arrived.
    EXPECT_TRUE(WaitUntil([&] { return net.time.RunUntil([&] { return !far->events.empty(); }, 30ms); }));
    near.reset();
    EXPECT_EQ(call.client->GetDataProcessor(), nullptr);
    // Data for an endpoint that is gone has to be dropped quietly, and the call itself outlives
    // the endpoint.
    SendFromFar("late");
    net.time.RunFor(2s);
    holder.join();
    EXPECT_EQ(call.client->GetState(), IVPConnection::State::Connected);
}

}  // namespace
