#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/ivp_client.h"
#include "bridge/ivp_manager.h"
#include "bridge/presence/manager.h"
#include "calls/support/loopback.h"
#include "client/client_manager.h"
#include "client/events/client_event.h"
#include "client/settings/client_config.h"
#include "client/support/fake_logins.h"
#include "datalink/ivp_data_endpoint.h"
#include "foundation/events/event_manager.h"
#include "foundation/settings/config.h"
#include "messages/value_messages.h"
#include "support/stepped_time.h"

/// The far end of a client's call, on loopback: answers, runs the data link, and says only what a test has it say.
class ScriptedServer : private IvpDataEndpoint {
public:
    ScriptedServer();
    ~ScriptedServer() override;

    /// Whether the newest call's data link is up.
    bool IsLinked() const;
    void SendBytes(ByteSpan message);
    void Send(const CVsMessage& message, IVPAddress sender = IVPAddress::AnyRouterAddress);

    IVPMediaAudioDriverManager audio;
    RecordingManager calls;
    /// The link's messages, as they came.
    std::vector<ByteVector> received;

private:
    std::shared_ptr<CDataConnection> CreateConnection(DataToken token,
                                                      const std::shared_ptr<IVPConnection>& call) override;

    std::weak_ptr<CDataConnection> link_;
};

/// The real client core and IVP side with a ScriptedServer, all stepped on the test's thread. Log-ons pass at once.
class BridgeRig : private IClientEventHandler {
public:
    static constexpr std::uint32_t kUserId = 42;
    static constexpr Presence::ServerKey kServer{7};
    static constexpr IVPAddress kOwnAddress{1, 2, 3, kUserId};

    BridgeRig();
    ~BridgeRig() override;

    /// Asks for the connection, as user "ann" of the log-on server "studio".
    void Dial(IClientCommandIF::ConnectionType type);
    /// Dials, and steps until the data link is up. Throws when it does not get there.
    void Connect(IClientCommandIF::ConnectionType type);
    /// What a server sends to let the user in.
    static CVsMsg2x8 Authentication();
    /// Has the server authenticate the call, and lets that settle.
    void Authenticate();

    /// One cycle each of the task loop and the scheduler, then the events that they raised.
    void Step(int cycles = 1);
    [[nodiscard]] bool StepUntil(const std::function<bool()>& condition, int cycles = 20'000);
    /// Steps until the client has handled all that the server has sent, and the other way round.
    void Settle();

    /// The client events since the last call, each as its type and its fields.
    std::vector<std::string> TakeEvents();

    SteppedScheduler time;
    const std::shared_ptr<FCConfig> store = std::make_shared<FCConfig>("", "Settings");
    ScopedSingleton<IClientConfig> config;
    ScopedSingleton<fcEventManager> bus;
    ScopedSingleton<IClient::Manager> model;
    ScriptedServer server;
    FakeLogins logins;
    /// Looks up the media servers given by name. Set it before dialling.
    HostResolver resolveHost = [](const std::string& host) { return host; };
    /// Starts the threads of those look-ups.
    ThreadStarter startLookUp = StartThread;
    IClientIvpClient ivp;
    IClientIvpManager manager;
    IClientManager core;
    int id = -1;

private:
    void OnEvent(const IClientEvent& event) override;

    std::vector<std::string> events_;
    bool confirmationWanted_ = false;
};
