/*
 * Tests the manager's loop from the outside: when it ends, which ended connections it still
 * remembers, and how commands and events behave before, during and beside it. Most tests drive it
 * cycle by cycle on their own thread, with the fakes playing the log-on and the far end. The last
 * one runs Start on a thread of its own while others issue commands.
 */
#include <thread>

#include "client/events/client_events.h"
#include "manager_fixture.h"
#include "support/stepped_time.h"
#include "support/wait.h"

namespace {

using TaskLoop = ManagerTest;

struct Handler : IClientEventHandler {
    explicit Handler(std::function<void()> onEvent) : action(std::move(onEvent)) {}
    void OnEvent(const IClientEvent& /*event*/) override { action(); }
    std::function<void()> action;
};

TEST_F(TaskLoop, ShutdownEndsAsSoonAsTheCallsAreHungUp) {
    const int id = Connect();
    manager.SetShutdownSignalFlag();
    Step(2);
    EXPECT_EQ(Status(id), TaskStatus_ClearingCall);

    // The hang-up is complete only now. The very next cycle ends the loop, without using up the
    // six cycles that a pending log-on is given.
    ivp.EndCall(id);

    EXPECT_FALSE(manager.RunCycle());
    EXPECT_FALSE(IsLive(id));
}

TEST_F(TaskLoop, ShutdownWaitsSixCyclesForALogOnWhichStopThenCancels) {
    const int id = Create();
    manager.SetShutdownSignalFlag();
    // Starts at 1 to count the last call too, the one that returns false: five cycles go on and
    // the sixth ends the loop.
    int cycles = 1;
    while (manager.RunCycle()) ++cycles;
    EXPECT_EQ(cycles, 6);
    EXPECT_TRUE(logins.RunningTask(id));

    // The end of the loop leaves the log-on running. Stop cancels it, which takes it out of the
    // fake's running log-ons.
    manager.Stop();
    EXPECT_FALSE(logins.RunningTask(id));

    Init();
    EXPECT_FALSE(manager.RunCycle()) << "the signal stands";
}

TEST_F(TaskLoop, ShutsDownWhenNoCommandHasComeForTheTimeOut) {
    ManualClock clock;
    Init(3s);
    clock.Advance(2s);
    // Counts as a command and restarts the time-out at 2s. The next 3s only reach the limit, and
    // the loop ends only once it is exceeded.
    manager.GetVersionName();
    clock.Advance(3s);
    for (int cycle = 1; cycle <= 11; ++cycle) ASSERT_TRUE(manager.RunCycle());

    clock.Advance(1ms);
    // This query does not restart the time-out, or the loop would not end below. With 3.001s gone,
    // cycles 12 to 21 still go on and the 22nd returns false.
    manager.GetConnectionLastActionError(1);
    for (int cycle = 12; cycle <= 21; ++cycle) ASSERT_TRUE(manager.RunCycle());
    EXPECT_FALSE(manager.RunCycle());

    // A negative time-out switches the check off, so even a day without commands does not end the
    // loop.
    Init(-1s);
    clock.Advance(24h);
    for (int cycle = 1; cycle <= 30; ++cycle) ASSERT_TRUE(manager.RunCycle());
}

TEST_F(TaskLoop, KeepsFiveEndedConnectionsAndThoseBehindOneStillInUse) {
    const auto endOne = [&] {
        const int id = Create();
        manager.DestroyConnection(id);
        Step();
        return id;
    };
    const int first = endOne();
    const int held = Create();
    Step();
    // A second owner of the task, which keeps it in use after its log-on has failed.
    auto reference = logins.RunningTask(held);
    logins.Finish(held, LoginResultCode_BadUserName);
    Step();
    const int third = endOne();
    for (int i = 0; i < 2; ++i) endOne();
    EXPECT_EQ(Status(first), TaskStatus_CallCleared);

    const LogCapture log{2};
    // The sixth ended connection pushes out the first. The seventh and eighth would push out the
    // held one, but it is in use, so each logs a refusal and the third, behind it, stays as well.
    for (int i = 0; i < 3; ++i) endOne();
    EXPECT_EQ(Status(first), IClientCommandIF::kStatusNoSuchConnection);
    EXPECT_EQ(Status(third), TaskStatus_CallCleared);
    EXPECT_EQ(log.Count("not removing task " + std::to_string(held)), 2);

    reference.reset();
    // With the reference gone, one more ended connection lets the overdue ones go, the held one
    // and the third among them.
    endOne();
    EXPECT_EQ(Status(third), IClientCommandIF::kStatusNoSuchConnection);
}

TEST_F(TaskLoop, TakesCommandsBeforeInitButDoesNotRun) {
    // Declared before the manager and so destroyed after it, because Init hands it to the manager.
    FakeIvpSide late;
    IClientManager fresh;
    int id = 0;
    EXPECT_TRUE(fresh.CreateConnection(id, "a", "A", 1, {"s", 1}, {}));
    EXPECT_TRUE(fresh.PauseMedia(id, CallControl::Direction_Both));
    EXPECT_EQ(fresh.GetNbrAvailableAudioDevices(112), -1);
    fresh.MuteOutgoingAudio(true);

    // Runs on the test's own thread, so the test would hang here if Start entered its loop before
    // Init.
    fresh.Start();
    fresh.Stop();

    EXPECT_EQ(fresh.GetConnectionStatus(id), TaskStatus_ToBeAuthenticated);

    fresh.Init({late, devices, logins.Factory()});
    // The mute asked for before Init is kept and passed on once there is an IVP side.
    EXPECT_EQ(late.TakeTraffic().controls, (Texts{"Init", "MuteOutgoingAudio 1"}));
}

TEST_F(TaskLoop, HandlersGetEachEventOnceInOrderAndMayChangeTheList) {
    std::string calls;
    Handler last{[&] { calls += 'c'; }};
    Handler second{[&] { calls += 'b'; }};
    Handler first{[&] {
        calls += 'a';
        // During the first event the text is just "a", so nothing is removed and all three run:
        // "abc". During the second it is longer, so the second handler is removed before its turn,
        // which adds "ac".
        if (calls.size() > 1) manager.UnRegisterEventHandler(&second);
    }};
    manager.UnRegisterEventHandler(&first);
    // The repeated handler must be called once per event, and the null one must be ignored.
    for (Handler* handler : {&first, &second, &first, static_cast<Handler*>(nullptr), &last}) {
        manager.RegisterEventHandler(handler);
    }

    manager.OnEvent(ICOnAuthenticate{1});
    manager.OnEvent(ICOnAuthenticate{1});

    EXPECT_EQ(calls, "abcac");
}

TEST_F(TaskLoop, CommandsFromManyThreadsAllArriveInTheOrderOfEachThread) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    const LogCapture log;
    const int id = Connect();
    const auto task = ivp.TaskInCall(id);
    ivp.TakeTraffic();

    const auto issueCommands = [&](int thread) {
        const std::string name = "user" + std::to_string(thread);
        // Calls back into the manager from inside an event, so delivery must not hold a lock that
        // the status query needs.
        Handler handler{[&] { Status(id); }};
        for (int round = 0; round < kRounds; ++round) {
            // The thread number serves as key and the round as value, so the receiver can check
            // the order of each thread separately.
            manager.MdxUpdatekey(id, thread, 0, round);
            manager.UpdateConference(id, thread + 1, round % 4);
            manager.SetUserName(id, name);
            manager.SetEncryptionKeys(id, {"hidden-key"});
            manager.SetAudioGains(id, 1, 1);
            manager.GetStatistics(id);
            manager.RegisterEventHandler(&handler);
            manager.OnEvent(ICOnAuthenticate{id});
            manager.UnRegisterEventHandler(&handler);

            int other = 0;
            manager.CreateConnection(other, {name, "hidden-password"}, {"elsewhere", 1}, {"m", 1},
                                     ConnectionType_Partyline, 0);
            manager.SetAuthenticateResult(other, false);
            manager.DestroyConnection(other);
        }
    };
    std::vector<int> nextValue(kThreads);
    int received = 0;
    const auto playIvpThread = [&] {
        ivp.RunActions();
        task->SetDisplayName(task->GetProfile().userName);
        for (const auto& request : ivp.TakeTraffic().requests) {
            const auto& key = request.As<IClientTask::MdxUpdateKeyAction>();
            EXPECT_EQ(key.fieldValue, nextValue[key.key]++);
            ++received;
        }
        return received == kThreads * kRounds;
    };

    std::jthread loop{[&] { manager.Start(); }};
    {
        // Leaving this block joins the command threads, so none of them is still issuing commands
        // when the shutdown is signalled.
        std::vector<std::jthread> threads;
        threads.reserve(kThreads);
        for (int thread = 0; thread < kThreads; ++thread) threads.emplace_back(issueCommands, thread);
        EXPECT_TRUE(WaitUntil(playIvpThread));
    }
    EXPECT_TRUE(manager.IsRunning());
    manager.SetShutdownSignalFlag();
    loop.join();

    EXPECT_FALSE(manager.IsRunning());
    EXPECT_TRUE(log.Contains("created new task"));
    EXPECT_FALSE(log.Contains("hidden-"));
    EXPECT_FALSE(log.Contains(config->GetDefaultInitialHexKey()));
}

}  // namespace
