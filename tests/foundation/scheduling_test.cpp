/*
 * Drives the scheduler and its timers on stepped time, so that the order and the moment of each
 * callback can be compared exactly. Actions and timers are not told which scheduler to use, so
 * each test creates its SteppedScheduler first. A step runs cycles, and within them the timers
 * that are due and the registered actions. Two timer tests add real threads, because stopping from
 * another thread has to wait for a callback in progress.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/scheduling/timer.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"
#include "support/wait.h"

using namespace std::chrono_literals;
using Priority = FCAction::Priority;

namespace {

// Makes a periodic action of a callable. Its result decides what follows: true keeps the action
// registered, false has it removed after this run.
class Action : public FCPeriodicAction {
public:
    Action(std::function<bool()> run, Priority priority, int order, std::chrono::milliseconds period)
        : FCPeriodicAction("probe", period, priority, order), run_(std::move(run)) {}
    bool Run() override { return run_(); }

private:
    std::function<bool()> run_;
};

// The defaults give a low action that is due in every cycle. Callers may drop the returned
// pointer, since registration keeps the action alive.
std::shared_ptr<FCAction> Add(std::function<bool()> run, Priority priority = Priority::Low, int order = -1,
                              std::chrono::milliseconds period = 0ms) {
    auto action = std::make_shared<Action>(std::move(run), priority, order, period);
    EXPECT_TRUE(action->Register(true));
    return action;
}

TEST(Scheduler, RunsTimersThenHighActionsByOrderThenLowOnesNewestFirst) {
    SteppedScheduler time;
    std::string trace;
    const auto mark = [&](char c) { return [&trace, c] { return trace += c, true; }; };
    Add(mark('y'));
    Add(mark('x'));
    Add(mark('c'), Priority::High, 5);
    Add(mark('a'), Priority::High, 4);
    Add(mark('b'), Priority::High, 4);
    FCTimer timer{5ms, [&](FCTimer&, bool) { trace += 't'; }};

    time.Step(2);
    // In the first cycle x has not joined yet; in the second it runs before the older y. a and b
    // share order 4 and run as registered, ahead of c with order 5.
    EXPECT_EQ(trace,
              "abcy"
              "tabcxy");
}

TEST(Scheduler, RegainsItsGridAfterAStall) {
    SteppedScheduler time;
    time.scheduler->SetSchedulerIntervalInMs(3);
    const auto start = SteadyClock::now();
    std::vector<long> cycleStarts;
    Add([&] {
        cycleStarts.push_back((SteadyClock::now() - start) / 1ms);
        if (cycleStarts.size() == 2) time.clock.Advance(20ms);
        if (cycleStarts.size() == 11) time.scheduler->Terminate();
        return true;
    });

    time.scheduler->Run();
    // The second cycle starts at 3 and stalls until 23, missing the starts at 6, 9, 12, 15, 18 and
    // 21. These six are made up back to back at 23, and then the multiples of 3 resume with 24.
    EXPECT_EQ(cycleStarts, (std::vector<long>{0, 3, 23, 23, 23, 23, 23, 23, 24, 27, 30}));
}

TEST(Scheduler, SkipsWhatIsDisabledOrNotDueAndLetsGoOfWhatIsRemoved) {
    SteppedScheduler time{1ms};
    int periodicRuns = 0;
    int oneShotRuns = 0;
    auto periodic = Add([&] { return ++periodicRuns, true; }, Priority::High, 4, 9ms);
    // With only a weak pointer here, the scheduler is the sole owner, so expiry proves that it let
    // go.
    std::weak_ptr oneShot = Add([&] { return ++oneShotRuns, false; });

    time.Step(35);
    // The first run waits out the period too; an action due at once would fit a fourth run into 35
    // ms.
    EXPECT_EQ(periodicRuns, 3);
    EXPECT_EQ(oneShotRuns, 1);
    EXPECT_TRUE(oneShot.expired());

    periodic->SetDisabled(true);
    time.Step(35);
    // Enabled again before it is destroyed, so that the removal, not the disabling, is what
    // prevents another run.
    periodic->SetDisabled(false);
    periodic->Destroy();
    // Gives up the test's own reference, which would otherwise keep the action from expiring.
    const std::weak_ptr destroyed = std::exchange(periodic, nullptr);
    time.Step();
    EXPECT_EQ(periodicRuns, 3);
    EXPECT_TRUE(destroyed.expired());
}

TEST(Scheduler, RefusesThe256thWaitingActionAndRunsEveryOtherOnce) {
    SteppedScheduler time;
    LogCapture log{2};
    int runs = 0;
    // Twice, so that the ring of removed actions overflows too.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 255; ++i) ASSERT_TRUE(RunOnceOnScheduler("filler", [&] { ++runs; }));
        EXPECT_FALSE(RunOnceOnScheduler("late", [&] { ++runs; }));
        // These cycles must empty the waiting ring, or the second round could not register its 255
        // actions.
        time.Step(3);
    }
    // More cycles than the 510 accepted actions, enough even if only one ran in each.
    time.Step(600);
    EXPECT_EQ(runs, 510);
    EXPECT_EQ(log.Count("Fail RegisterAction-:FIFOF FULL: name:late"), 2);
}

TEST(Timer, FiresByExpiryAndRepeatsFromTheMomentItWasHandled) {
    SteppedScheduler time{1ms};
    const auto start = SteadyClock::now();
    std::string trace;
    const auto note = [&](const char* name) {
        return [&, name](FCTimer&, bool running) {
            trace += name + std::to_string((SteadyClock::now() - start) / 1ms) + (running ? "+ " : " ");
        };
    };
    // An interval of 0 leaves a timer unarmed, so this one must not appear in the trace.
    FCTimer never{0ms, note("never")};
    FCTimer last{11ms, note("last")};
    FCTimer second{9ms, note("second")};
    FCTimer first{8ms, note("first")};
    FCTimer repeating{0ms, note("repeat")};
    repeating.RunContinuous(10ms);

    time.clock.Advance(12ms);
    time.RunFor(12ms);
    // The clock has passed every expiry by the first cycle at 13, yet "last" is left for the next
    // one at 14. The repeating timer was due at 10 but handled at 13, so it fires again at 23 and
    // not at 20. The plus marks a timer that is still armed during its callback.
    EXPECT_EQ(trace, "first13 second13 repeat13+ last14 repeat23+ ");
    EXPECT_FALSE(never.IsRunning() || first.IsRunning());

    const AllocationCounter allocations;
    first.Reset();
    EXPECT_EQ(allocations.Count(), 0U);
    const std::vector<char> proofThatTheCounterCounts(trace.begin(), trace.end());
    EXPECT_EQ(allocations.Count(), 1U) << proofThatTheCounterCounts.data()[0];
}

TEST(Timer, CanBeRearmedStoppedAndDestroyedByItsOwnCallback) {
    SteppedScheduler time;
    int calls = 0;
    std::unique_ptr<FCTimer> timer;
    // The first call arms the timer once more, the second makes it repeat and the third stops it,
    // so the long run ends at three calls. The fourth, after the reset outside, destroys the timer
    // while its callback is still running.
    timer = std::make_unique<FCTimer>(5ms, [&](FCTimer& self, bool) {
        if (++calls == 1) self.Reset();
        if (calls == 2) self.RunContinuous(5ms);
        if (calls == 3) self.Stop();
        if (calls == 4) timer.reset();
    });
    time.RunFor(1s);
    EXPECT_EQ(calls, 3);
    timer->Reset();
    time.RunFor(1s);
    EXPECT_EQ(calls, 4);
}

TEST(Timer, NoCallbackRunsOnceStopHasReturnedOnAnotherThread) {
    SteppedScheduler time;
    std::atomic<int> entered = 0;
    std::atomic<bool> stopped = false;
    std::atomic<bool> ranAfterStop = false;
    FCTimer timer{0ms, [&](FCTimer& self, bool) {
                      ++entered;
                      // Widens the window in which Stop meets a callback in progress, which then
                      // tries to arm the timer again.
                      std::this_thread::sleep_for(200us);
                      self.Reset();
                      if (stopped) ranAfterStop = true;
                  }};
    // Declared after the timer, so this thread is joined before the timer is destroyed.
    const std::jthread scheduler{[&](const std::stop_token& stop) {
        while (!stop.stop_requested()) time.Step();
    }};

    for (int round = 0; round < 100; ++round) {
        stopped = false;
        const int before = entered;
        timer.SetInterval(1ms);
        ASSERT_TRUE(WaitUntil([&] { return entered > before; }));
        timer.Stop();
        stopped = true;
        ASSERT_FALSE(timer.IsRunning());
        // Ten milliseconds of stepped time give a callback that outlived the stop the chance to
        // show itself.
        const auto now = SteadyClock::now();
        ASSERT_TRUE(WaitUntil([&] { return SteadyClock::now() > now + 10ms; }));
    }
    EXPECT_FALSE(ranAfterStop);
}

TEST(Timer, StopOnAnotherThreadIsNotStarvedByACallbackThatArmsItAgain) {
    SteppedScheduler time;
    std::atomic<int> calls = 0;
    std::jthread stopper;
    FCTimer timer{1ms, [&](FCTimer& self, bool) {
                      if (++calls == 1) {
                          // Armed first, so that seeing the timer disarmed below proves that the
                          // other thread's stop has begun.
                          self.Reset();
                          stopper = std::jthread{[&] { self.Stop(); }};
                          // The waiting stop disarms the timer each time that it looks.
                          EXPECT_TRUE(WaitUntil([&] { return !self.IsRunning(); }));
                      }
                      self.Reset();
                  }};

    // Back to back, as a scheduler that has fallen behind runs its cycles: each finds the timer due again.
    time.Step(20);
    stopper.join();
    // The callback arms the timer again after the stop has begun, yet none of the remaining cycles
    // may call it.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(timer.IsRunning());
}

}  // namespace
