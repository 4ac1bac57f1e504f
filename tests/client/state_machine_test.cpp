#include <latch>
#include <thread>

#include "manager_fixture.h"

namespace {

using Presence::ConferenceKey;
using StateMachine = ManagerTest;

TEST_F(StateMachine, TakesAConnectionThroughEveryStatus) {
    const int id = Create();
    std::vector<int> seen{Status(id)};
    const auto after = [&](const auto& move) {
        move();
        seen.push_back(Status(id));
    };
    const auto cycle = [&] { manager.RunCycle(); };
    const auto ivpThread = [&] { ivp.RunActions(); };

    after(cycle);
    after([&] { logins.Finish(id, LoginResultCode_ConnectFailed); });
    for (int i = 0; i < 3; ++i) after(cycle);
    after([&] { logins.Finish(id); });
    after(cycle);
    after(cycle);
    after(ivpThread);
    after([&] { ivp.Answer(id); });
    manager.DestroyConnection(id);
    after(cycle);
    after(ivpThread);
    after(cycle);
    after([&] { ivp.EndCall(id); });
    EXPECT_TRUE(IsLive(id));
    after(cycle);

    EXPECT_EQ(seen, (std::vector{1, 2, 4, 11, 1, 2, 3, 5, 5, 6, 7, 7, 8, 8, 9, 9}));
    EXPECT_FALSE(IsLive(id));
}

TEST_F(StateMachine, ActsOnEveryPairOfStatusAndRequest) {
    // For each status, the next one under the life cycles 0 to 4; kDrop when the task is given up.
    constexpr int kDrop = -1;
    constexpr int kNext[12][5] = {
        {kDrop, kDrop, kDrop, kDrop, kDrop},
        {2, 2, kDrop, kDrop, kDrop},
        {2, 2, 2, 2, 2},
        {5, 5, kDrop, kDrop, kDrop},
        {11, 11, kDrop, kDrop, kDrop},
        {5, 5, 5, 5, 5},
        {6, 8, 6, 8, 6},
        {7, 8, 7, 8, 7},
        {8, 8, 8, 8, 8},
        {11, 11, 11, kDrop, kDrop},
        {11, 11, 11, kDrop, kDrop},
        {11, 11, 11, kDrop, kDrop},
    };
    constexpr void (IClientTask::*kRequests[])() = {&IClientTask::ResetLifeCycleActionStatus,
                                                    &IClientTask::SetToBeReconnected, &IClientTask::SetReconnecting,
                                                    &IClientTask::SetToBeCleared, &IClientTask::SetClearing};
    const LoginClientFactory factory = logins.Factory();
    const HostResolver resolve = [](const std::string& host) { return host; };
    const ThreadStarter start = StartThread;

    for (int status = 0; status < 12; ++status) {
        for (int request = 0; request < 5; ++request) {
            ManagedTask managed{std::make_shared<IClientTask>(ConnectionProfile{ConnectionType_Meridax})};
            IClientTask& task = *managed.task;
            task.SetTaskStatus(static_cast<IClientTask::TaskStatus>(status));
            (task.*kRequests[request])();

            const bool dropped =
                ProcessTask(managed, {ivp, factory, resolve, start, false, false}) == TaskOutcome::Drop;
            if (status != TaskStatus_Authenticated) ivp.RunActions();

            EXPECT_EQ(dropped ? kDrop : task.GetTaskStatus(), kNext[status][request]) << status << ", " << request;
            EXPECT_TRUE(!dropped || task.GetTaskStatus() == TaskStatus_CallCleared);
        }
    }
}

TEST_F(StateMachine, ReportsEachFailedLogOnWithItsReasonAndWhetherItRetries) {
    const struct {
        int result;
        int reason;
        bool retry;
    } cases[] = {{153, 0, true},  {143, 2, false}, {157, 3, true},  {148, 4, true},   {158, 5, true},
                 {144, 6, false}, {159, 7, false}, {132, 8, false}, {1032, 9, false}, {134, 1, false},
                 {142, 1, false}, {131, 1, true},  {135, 1, true},  {150, 1, true},   {0, 1, true}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        const int id = Create();
        Step();
        TakeEvents();
        logins.Finish(id, c.result);
        Step(3);

        EXPECT_EQ(TakeEvents(), Texts{"failed " + std::to_string(id) + " reason " + std::to_string(c.reason) +
                                      (c.retry ? " retry" : " final")});
        EXPECT_EQ(logins.Attempts(id), c.retry ? 2 : 1);
        EXPECT_EQ(IsLive(id), c.retry);
    }
}

TEST_F(StateMachine, ALogOnThatFailedForGoodDoesNotSwallowTheNextOne) {
    const int broken = Create();
    Step();
    logins.RunningTask(broken)->ResetAuthenticationParams();
    logins.Finish(broken, LoginResultCode_NoServerAddress);

    const int next = Create();
    Step();

    EXPECT_NE(next, broken);
    EXPECT_EQ(Status(next), TaskStatus_Authenticating);
}

TEST_F(StateMachine, TypesWithoutALogOnServerGetTheBuiltInKeyAndHurryOn) {
    for (const auto type : {ConnectionType_Partyline, ConnectionType_IpInterface, ConnectionType_IpInterfaceB}) {
        const int id = Create(type, kAtOnce, 0);
        TakeEvents();

        EXPECT_EQ(manager.RunCycle(), 0ms);
        manager.SetAuthenticateResult(id, false);
        EXPECT_EQ(manager.RunCycle(), 100ms);
        ivp.RunActions();

        EXPECT_EQ(TakeEvents(), Texts{"connection 24 of " + std::to_string(id)});
        const ConnectionProfile profile = ivp.TaskInCall(id)->GetProfile();
        EXPECT_EQ(profile.initialHexKey, "9D03B7E14A6C2F580B9E3D71C6A42F05");
        EXPECT_NE(profile.srcCallNumber, 0);
    }
}

TEST_F(StateMachine, WithALogOnServerTheyWaitForTheApplicationsAnswer) {
    const int accepted = Create(ConnectionType_IpInterface);
    const int refused = Create(ConnectionType_IpInterface);
    Step(3);
    EXPECT_EQ(Status(accepted), TaskStatus_Authenticating);
    TakeEvents();

    manager.SetAuthenticateResult(accepted, true);
    manager.SetAuthenticateResult(refused, false);
    Step();

    EXPECT_EQ(Status(accepted), TaskStatus_SettingUpCall);
    EXPECT_EQ(TakeEvents(), Texts{"failed " + std::to_string(refused) + " reason 8 final"});
}

TEST_F(StateMachine, TheKeyOfATypeWithoutAuthenticationIsADigestOfNameAndPassword) {
    int id = 0;
    manager.CreateConnection(id, {"a", "bc"}, {"s", 1}, {"10.0.0.1", 1}, ConnectionType_GenericNoAuth, 0);
    Step(2);

    EXPECT_EQ(ivp.TaskInCall(id)->GetProfile().initialHexKey, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(logins.Attempts(id), 0);
}

TEST_F(StateMachine, AnUnknownTypeLogsOnOnlyThroughADelegateWhichIsAbortedIfBusy) {
    struct BusyDelegate : IClientLoginDelegate {
        bool IsBusy() override { return busy; }
        void Abort() override { busy = false; }
        int SendAuthenticationRequest(const std::string&, int, const std::string&, const std::string&, int,
                                      std::chrono::seconds, std::string&) override {
            return 0;
        }
        bool busy = true;
    };
    const auto delegate = std::make_shared<BusyDelegate>();
    const auto unknown = static_cast<IClientCommandIF::ConnectionType>(7);
    const int plain = Create(unknown);
    int delegated = 0;
    manager.CreateConnectionGeneric(delegated, {"d", ""}, {"s", 1}, 0, {"s", 1}, unknown, {}, {}, 2, delegate);
    const LogCapture log{2};

    Step(2);

    EXPECT_EQ(Status(plain), TaskStatus_ToBeAuthenticated);
    EXPECT_EQ(log.Count(" Unknown connection type = 7"), 2);
    EXPECT_EQ(logins.Attempts(delegated), 1);
    EXPECT_FALSE(delegate->busy);
}

TEST_F(StateMachine, GivesUpAfterTheAllowedTriesInARow) {
    const int id = Create(ConnectionType_Meridax, {2, 0ms});
    const auto fail = [&] {
        Step();
        ASSERT_TRUE(logins.Finish(id, LoginResultCode_NoAnswer));
        Step(2);
    };
    fail();
    fail();
    Dial(id);
    Step();
    ivp.EndCall(id);
    Step(2);

    // The call restored the allowance, and its end has used one try.
    fail();
    EXPECT_TRUE(IsLive(id));
    fail();
    EXPECT_FALSE(IsLive(id));
    EXPECT_EQ(logins.Attempts(id), 5);
}

TEST_F(StateMachine, WaitsAnIntervalAfterALostCallButOnlyAMomentWhenAsked) {
    const int id = Connect({1, 5000ms});
    for (int round = 0; round < 10; ++round) {
        const bool asked = round % 2 == 1;
        if (asked) manager.ReConnect(id);
        Step();
        EXPECT_EQ(Status(id), asked ? TaskStatus_ClearingCall : TaskStatus_CallInProgress);
        ivp.EndCall(id);
        Step();

        const int delay = asked ? 6 : 50;
        EXPECT_EQ(CyclesInStatus(id) / delay, 1);
        Dial(id);
    }
}

TEST_F(StateMachine, BacksOffWhileLogOnsFailOrCallsAreShort) {
    manager.EnableBackoff();
    const int id = Create(ConnectionType_Meridax, {-1, 60s});
    for (const int delay : {6, 12, 24, 48, 48}) {
        Step();
        logins.Finish(id, LoginResultCode_NoAnswer);
        Step();
        EXPECT_EQ(CyclesInStatus(id) / delay, 1) << delay;
    }

    for (const auto& [age, delay] : {std::pair{5000ms, 3}, {4999ms, 6}, {0ms, 12}}) {
        Dial(id);
        ivp.callAge = age;
        manager.ReConnect(id);
        Step();
        ivp.EndCall(id);
        Step();
        EXPECT_EQ(CyclesInStatus(id) / delay, 1) << delay;
    }
}

TEST_F(StateMachine, RestoresConferencesAndRoutesInOrderOnceTheNewCallIsAuthenticated) {
    const int id = Connect();
    for (const auto& [conference, permission] : {std::pair{7, 1}, {3, 2}, {5, 3}, {7, 2}, {5, 0}}) {
        manager.UpdateConference(id, conference, permission);
    }
    manager.MuteConference(id, 9);
    manager.AttachConnectionToAudioDevice(112, id, 1, 0, IClientCommandIF::AudioDirection_Capture);
    manager.AttachConnectionToAudioDevice(112, id, 0, 0, IClientCommandIF::AudioDirection_Playback);
    Step();
    const IClientAudioRouteList routes = ivp.TakeTraffic().routes;
    ivp.TaskInCall(id)->UpdateConferenceStatus(ConferenceKey{7}, 2);

    ivp.EndCall(id);
    Step(2);
    manager.RequestContacts(id);
    manager.SendConfConfLink(id, 7, 0x10000, 0, true);
    Dial(id);
    Step(2);

    auto traffic = ivp.TakeTraffic();
    EXPECT_EQ(routes.size(), 2U);
    EXPECT_EQ(traffic.routes, routes);
    EXPECT_EQ(traffic.conferenceActions.size() + traffic.requests.size() + traffic.links.size(), 0U);
    EXPECT_EQ(manager.GetConferenceStatus(id, 7), -1);

    ivp.Authenticate(id);
    Step();

    traffic = ivp.TakeTraffic();
    EXPECT_EQ(traffic.conferenceActions, (std::vector<IClientTask::ConferenceAction>{
                                             {IClientTask::CHANGE_STATUS, 2, ConferenceKey{7}},
                                             {IClientTask::CHANGE_STATUS, 2, ConferenceKey{3}},
                                         }));
    EXPECT_EQ(traffic.requests.size(), 1U);
    EXPECT_EQ(traffic.links.size(), 1U);
}

TEST_F(StateMachine, ADestroyThatRacesTheAnswerAlwaysHangsUp) {
    const std::function<void(int)> races[] = {
        [&](int id) {
            manager.DestroyConnection(id);
            ivp.Answer(id);
        },
        [&](int id) {
            manager.DestroyConnection(id);
            manager.RunCycle();
            ivp.Answer(id);
        },
        [&](int id) {
            std::latch start{2};
            const std::jthread answer{[&] {
                start.arrive_and_wait();
                ivp.Answer(id);
            }};
            start.arrive_and_wait();
            manager.DestroyConnection(id);
            manager.RunCycle();
        },
    };
    for (int round = 0; round < 150; ++round) {
        const int id = Create();
        Dial(id, TaskStatus_SettingUpCall);

        races[round % 3](id);
        Step();

        ASSERT_EQ(Status(id), TaskStatus_ClearingCall) << round;
        ivp.EndCall(id);
        Step();
        ASSERT_FALSE(IsLive(id));
    }
}

}  // namespace
