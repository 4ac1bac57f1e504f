/*
 * Tests the task and its reconnect schedule directly, without a manager or an IVP side. The first
 * group covers status, life cycle, log-on data and the result history; the second covers the
 * conference and route queues, including what is queued again after a call is lost. The last test
 * samples the random countdown many times and checks its bounds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "client/task/client_task.h"
#include "support/log_capture.h"

namespace {

using enum IClientTask::TaskStatus;
using enum IClientTask::LifeCycleActionStatus;
using Presence::ConferenceKey;

TEST(Task, LogsEachStatusAndRefusesAnUnknownOne) {
    IClientTask task;
    task.SetTaskStatus(TaskStatus_Authenticating);
    // Capturing starts after the first status change, so only the accepted change below is
    // counted.
    const LogCapture log;

    EXPECT_TRUE(task.SetTaskStatus(TaskStatus_Authenticated, 130));
    // Both values lie outside the known statuses. A refusal must leave the old status and the
    // result 130 in place and log nothing.
    EXPECT_FALSE(task.SetTaskStatus(static_cast<IClientTask::TaskStatus>(12), 5));
    EXPECT_FALSE(task.SetTaskStatus(static_cast<IClientTask::TaskStatus>(-1), 5));

    EXPECT_EQ(task.GetTaskStatus(), TaskStatus_Authenticated);
    EXPECT_EQ(task.GetOpResult(), 130);
    EXPECT_EQ(log.Count("SetTaskStatus()"), 1);
    EXPECT_TRUE(log.Contains(", old: TaskStatus_Authenticating[2], new: TaskStatus_Authenticated[3], opResult:130"));
}

TEST(Task, IsResetWhenMadeAndWhenDestroyed) {
    const LogCapture log;
    const auto id = std::make_unique<IClientTask>()->GetTaskId();
    // The temporary task is already destroyed here, so both resets are in the log. The line break
    // in the pattern keeps id 1 from matching id 12.
    EXPECT_EQ(log.Count("ResetTask() --> TaskId=" + std::to_string(id) + "\n"), 2) << log.Text();
}

TEST(Task, NothingUndoesARequestToClear) {
    IClientTask task;
    const auto tryEverything = [&] {
        task.SetToBeCleared();
        task.SetToBeReconnected();
        task.SetReconnecting();
        task.ResetLifeCycleActionStatus();
        return task.GetLifeCycleActionStatus();
    };
    EXPECT_EQ(tryEverything(), LifeCycleActionStatus_ToBeCleared);
    // Once clearing has begun, not even another request to clear may set the status back to
    // ToBeCleared.
    task.SetClearing();
    EXPECT_EQ(tryEverything(), LifeCycleActionStatus_Clearing);
}

TEST(Task, DuplicatesAreTheSameUserOnTheSameServer) {
    const IClientTask request{{.userName = "a", .loginServerAddress = "s"}};
    const struct {
        const char* user;
        const char* server;
        // An empty user or server in the existing task matches whatever is requested. Otherwise
        // the text must be equal, including upper and lower case.
        bool isDuplicate;
    } cases[] = {{"a", "s", true}, {"", "", true}, {"a", "", true}, {"A", "s", false}, {"a", "t", false}};

    for (const auto& c : cases) {
        IClientTask existing{{.userName = c.user, .loginServerAddress = c.server}};
        EXPECT_EQ(existing.IsDuplicate(request), c.isDuplicate) << c.user << "@" << c.server;
        // A task that is on its way out no longer counts, so it does not stand in the way of a new
        // log-on by the same user.
        existing.SetToBeCleared();
        EXPECT_FALSE(existing.IsDuplicate(request));
    }
}

TEST(Task, KeepsItsIdentifierUntilTheLogOnParametersAreReset) {
    IClientTask task{{.userName = "a", .displayName = "A", .password = "p", .initialHexKey = "k"}};
    const std::vector<std::uint8_t> first(16, 1);
    const std::vector<std::uint8_t> second(16, 2);
    EXPECT_FALSE(task.SetUniqueIdentifier({}));
    EXPECT_TRUE(task.SetUniqueIdentifier(first));
    EXPECT_FALSE(task.SetUniqueIdentifier(second));
    EXPECT_EQ(task.GetProfile().uniqueIdentifier, first);

    task.ResetAuthenticationParams();

    EXPECT_TRUE(task.SetUniqueIdentifier(second));
    const ConnectionProfile profile = task.GetProfile();
    // User name and password are emptied by the reset, while display name "A" and key "k" stay,
    // which leaves "Ak".
    EXPECT_EQ(profile.userName + profile.password + profile.displayName + profile.initialHexKey, "Ak");
}

TEST(Task, AFullHistoryDropsItsOldestResultsAndSaysSo) {
    IClientTask task;
    for (int result = 1; result <= 42; ++result) task.SetActionResult(result);

    std::string expected;
    // Results 1 to 15 have been dropped. The 26 results from 16 to 41 remain, followed by the mark
    // 4294967295 and then 42.
    for (int result = 16; result <= 41; ++result) expected += std::to_string(result) + ",";
    EXPECT_EQ(task.GetLastActionResultAsString(), expected + "4294967295,42");
    // Reading the history empties it, so the same result is not reported twice.
    EXPECT_EQ(task.GetLastActionResultAsString(), "");
}

TEST(TaskQueues, AChangedRouteMovesToTheEndAndLevelZeroRemovesIt) {
    IClientTask task;
    const IClientAudioRoute playback{112, 1, 0, true, 100};
    const IClientAudioRoute capture{112, 1, 0, false, 100};
    const IClientAudioRoute quieter{113, 1, 0, true, 80};
    const IClientAudioRoute otherPort{112, 1, 1, true, 100};
    // The quieter route replaces the first one although its first number is 113 instead of 112, so
    // that number does not tell routes apart. Direction and port do. The last route has level zero
    // and matches nothing, so it adds nothing.
    for (const auto& route : {playback, capture, quieter, otherPort, IClientAudioRoute{112, 2, 0, true, 0}}) {
        task.UpdateCurrentAudioRoutes(route);
    }

    IClientAudioRouteList routes;
    ASSERT_TRUE(task.GetCopyOfCurrentAudioRoutes(routes));
    EXPECT_EQ(routes, (IClientAudioRouteList{capture, quieter, otherPort}));
    int inputs = -1;
    int outputs = -1;
    task.GetInputOutputCounts(inputs, outputs);
    EXPECT_EQ(std::pair(inputs, outputs), std::pair(1, 2));

    task.UpdateCurrentAudioRoutes({112, 1, 0, false, 0});
    task.GetCopyOfCurrentAudioRoutes(routes);
    EXPECT_EQ(routes, (IClientAudioRouteList{quieter, otherPort}));
}

TEST(TaskQueues, WhatIsRestoredQueuesBehindWaitingWorkButNeverUndoesIt) {
    IClientTask task;
    const IClientTask::ConferenceAction talkInOne{IClientTask::CHANGE_STATUS, 2, ConferenceKey{1}};
    const IClientTask::ConferenceAction talkInTwo{IClientTask::CHANGE_STATUS, 2, ConferenceKey{2}};
    const IClientTask::ConferenceAction leaveOne{IClientTask::CHANGE_STATUS, 0, ConferenceKey{1}};
    const IClientTask::ConferenceAction muteTwo{IClientTask::SET_MUTE, 1, ConferenceKey{2}};
    const IClientAudioRoute speaker{112, 0, 0, true, 100};
    const IClientAudioRoute microphone{112, 1, 0, false, 100};
    const IClientAudioRoute noMicrophone{112, 1, 0, false, 0};
    // Records what was in force earlier: talking in both conferences and two open routes. The
    // actions queued next are newer wishes that have not been sent yet.
    for (const auto& action : {talkInOne, talkInTwo}) task.UpdateConferenceStatusRequestList(action);
    for (const auto& route : {microphone, speaker}) task.UpdateCurrentAudioRoutes(route);
    for (const auto& a : {leaveOne, muteTwo}) task.QueueConferenceAction(a.conferenceKey, a.action, a.value);
    task.QueueAudioRouteAction(noMicrophone);
    // Clears the pending flag that queueing may have set, so the check below shows that restoring
    // raises it by itself.
    task.TakeCallActionPending();

    task.RejoinRequestedConferences();
    task.ReactivateCurrentAudioRoutes();

    EXPECT_TRUE(task.TakeCallActionPending());
    // Talking in conference 1 is not restored, because a newer status change for it is waiting.
    // For conference 2 only a mute is waiting, which is a different action, so its status is
    // queued behind it.
    for (const auto& action : {leaveOne, muteTwo, talkInTwo}) EXPECT_EQ(task.DequeueConferenceAction(), action);
    // The microphone's waiting level zero wins over its earlier level of 100, and only the speaker
    // is restored.
    for (const auto& route : {noMicrophone, speaker}) EXPECT_EQ(task.DequeueAudioRouteAction(), route);
    EXPECT_FALSE(task.IsConferenceActionWaiting());
    EXPECT_FALSE(task.IsAudioRouteActionWaiting());
}

/// Every length that the automatic countdown of a schedule made by `prepare` is seen to have.
std::set<int> CountDownLengths(const std::function<void(ReconnectSchedule&)>& prepare) {
    std::set<int> lengths;
    // The widest range tested has 50 lengths. An even draw gives each about 60 hits in 3000, so
    // missing the shortest or longest is practically ruled out.
    for (int draw = 0; draw < 3000; ++draw) {
        ReconnectSchedule schedule;
        prepare(schedule);
        // Starts at 1 so that the call which ends the countdown is counted too.
        int cycles = 1;
        while (!schedule.CountDownAuto()) ++cycles;
        lengths.insert(cycles);
    }
    return lengths;
}

TEST(ReconnectSchedule, ACountDownIsDrawnFromOneToJustUnderTwoDelays) {
    const struct {
        unsigned delay;
        int failures;
        int shortest;
        int longest;
    } cases[] = {{0, 0, 1, 1},   {1, 0, 1, 1},   {50, 0, 50, 99}, {3, 1, 6, 11},
                 {3, 2, 12, 23}, {3, 4, 48, 95}, {3, 6, 48, 95}};

    for (const auto& c : cases) {
        const auto lengths = CountDownLengths([&](ReconnectSchedule& schedule) {
            schedule.SetAutoReconnectDelayInCycles(c.delay);
            schedule.SetMaxBackoffTries(4);
            // Each failure doubles the delay, up to four times. A delay of 3 becomes 6 after one
            // failure, giving 6 to 11 cycles, and 48 after four, giving 48 to 95. Six failures
            // give the same as four. A delay of 0 still takes one cycle.
            for (int i = 0; i < c.failures; ++i) schedule.BackoffAutoReconnect();
        });
        EXPECT_EQ(*lengths.begin(), c.shortest);
        EXPECT_EQ(*lengths.rbegin(), c.longest);
    }
}

}  // namespace
