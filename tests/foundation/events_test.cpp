/*
 * Tests the event manager and the life of singletons. Events posted to a class wait in one ring
 * for normal and one for urgent events until they are handled, by a worker or, after a delayed
 * start, when the test calls DispatchQueued. Listeners note the ids they are given, and the
 * captured log shows what was dropped. The last tests cover the creation of singletons by racing
 * threads and their order of destruction at exit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/events/event_manager.h"
#include "foundation/json/json.h"
#include "foundation/logging/log_throttle.h"
#include "foundation/logging/logger.h"
#include "foundation/scheduling/timer.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"
#include "support/wait.h"

using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

class Event : public fcEvent {
public:
    explicit Event(int id, int key = 2) : fcEvent(CLASS_IP, id), key_(key) {}
    int getKey() const override { return key_; }
    // Copies id and key, so a prototype can be posted again and again.
    std::unique_ptr<fcEvent> Clone() const override { return std::make_unique<Event>(*this); }

private:
    int key_;
};

using Handler = std::function<void(int id)>;

// Handlers are registered as a plain function and a context. The context must point to a Handler,
// as it does when it comes from Listen.
void CallHandler(const std::shared_ptr<void>& context, const fcEvent& event) {
    (*static_cast<Handler*>(context.get()))(event.GetId());
}

struct EventBus : testing::Test {
    // The returned context is needed again to deregister this handler.
    std::shared_ptr<void> Listen(Handler handler) {
        auto context = std::make_shared<Handler>(std::move(handler));
        EXPECT_TRUE(bus->RegisterEvent(2, "probe", CLASS_IP, CallHandler, context));
        return context;
    }

    static void Post(int count, bool urgent = false) {
        // Urgent ids run down from -1 and the others up from 0, so `seen` shows which kind was
        // handled when.
        for (int id = 0; id < count; ++id) fcEventManager::Post(std::make_unique<Event>(urgent ? -1 - id : id), urgent);
    }

    SteppedScheduler time;
    LogCapture log{2 | 32};
    std::vector<int> seen;
    // Declared last, so the bus goes first and no handler runs once the list and the log are gone.
    ScopedSingleton<fcEventManager> bus;
};

TEST_F(EventBus, HoldsItsNumbersOfEventsAndHandlesTheUrgentFirst) {
    bus->DelayedStart(CLASS_IP);
    Listen([&](int id) { seen.push_back(id); });
    // The normal ring holds 1023 events and the urgent one 255, so 7 of these and 5 of the next
    // are dropped. The statistics still count all 1290.
    Post(1030);
    Post(260, true);
    bus->DispatchQueued(CLASS_IP);

    std::vector<int> expected;
    expected.reserve(255 + 1023);
    for (int id = 0; id < 255; ++id) expected.push_back(-1 - id);
    for (int id = 0; id < 1023; ++id) expected.push_back(id);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(log.Count("Event (1 ) Queue is full!!!!! Urgent: 0"), 1);  // Of 7 dropped: the rest are held back.
    EXPECT_EQ(log.Count("Event (1 ) Queue is full!!!!! Urgent: 1"), 1);  // Of 5.
    EXPECT_TRUE(log.Contains("now at 320 of 1278") && !log.Contains("now at 319"));

    std::ostringstream text;
    bus->PrintEventStatistics(text);
    JSONDocument statistics;
    ASSERT_TRUE(JSONParse(statistics, text.str()));
    EXPECT_EQ(JSONToString(statistics, false),
              R"j({"CLASS_IP":{"max_queued_events":1279,"probe":{"count":1290,"queuing_avg_time(us)":500,)j"
              R"j("queuing_max_time(us)":500,"executing_avg_time(us)":495,"executing_max_time(us)":500}}})j");
}

TEST_F(EventBus, AClassThatFallsBehindLogsEachFullRingOnceAndGoesOn) {
    constexpr int kBurst = 1000;
    const struct {
        bool urgent;
        int capacity;
        const char* line;
    } rings[] = {
        {false, 1023, "Event (1 ) Queue is full!!!!! Urgent: 0"},
        {true, 255, "Event (1 ) Queue is full!!!!! Urgent: 1"},
    };
    bus->DelayedStart(CLASS_IP);
    Listen([&](int id) { seen.push_back(id); });
    // Each ring overflows by 1000, but only the first drop is written.
    for (const auto& ring : rings) Post(ring.capacity + kBurst, ring.urgent);
    for (const auto& ring : rings) EXPECT_EQ(log.Count(ring.line), 1) << ring.line;

    time.clock.Advance(LogThrottle::kPeriod);
    for (const auto& ring : rings) {
        Post(1, ring.urgent);
        // The 999 drops held back and the one just made give 1000.
        EXPECT_TRUE(log.Contains(ring.line + " ("s + std::to_string(kBurst) + " times since the last such line)"))
            << ring.line;
    }

    // What was queued is handled, and so is what comes after.
    bus->DispatchQueued(CLASS_IP);
    EXPECT_EQ(seen.size(), std::size_t{1023 + 255});
    Post(1);
    bus->DispatchQueued(CLASS_IP);
    // Id 0 is new here, as the burst ended with 1022.
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(seen.size(), std::size_t{1023 + 255 + 1});
}

TEST_F(EventBus, AccountsForEveryDrop) {
    int callbacks = 0;
    bus->CallbackOnDroppedEvents([&] { ++callbacks; });
    // Six are dropped. The first is logged by itself and the other five wait for a summary.
    Post(1023 + 6);
    EXPECT_EQ(log.Count("Dropping event CLASS_IP, 2, 0"), 1);
    EXPECT_EQ(log.Count("Dropping events"), 0);

    time.clock.Advance(4001ms);
    // The first of these drops brings out the summary of the five before it. The three themselves
    // go into the next one, which comes as soon as the ring takes events again. That makes three
    // reports and as many callbacks.
    Post(3);
    EXPECT_EQ(log.Count("\nDropping events CLASS_IP:  (2:5)\n"), 1);

    bus->DispatchQueued(CLASS_IP);
    Post(2);
    EXPECT_EQ(log.Count("\nDropping events CLASS_IP:  (2:3)\n"), 1);
    EXPECT_EQ(callbacks, 3);
}

TEST_F(EventBus, AFailingHandlerCostsTheEventOnlyItself) {
    std::atomic<int> last = -1;
    std::vector<int> later;
    Listen([&](int id) {
        if (id == 1) throw std::runtime_error{"secret 1234"};
        // Something that is not a std::exception must be caught as well.
        if (id == 2) throw id;
        seen.push_back(id);
    });
    Listen([&](int id) {
        later.push_back(id);
        // Set last, in the second handler: once it reads 3, both lists are complete and may be
        // read from this thread.
        last = id;
    });
    Post(4);
    ASSERT_TRUE(WaitUntil([&] { return last == 3; }));
    EXPECT_EQ(seen, (std::vector{0, 3}));
    EXPECT_EQ(later, (std::vector{0, 1, 2, 3}));
    // Told, but not in the exception's own words, which may quote what the handler was given.
    EXPECT_EQ(log.Count("Event 2:probe: a handler failed"), 2);
    EXPECT_FALSE(log.Contains("1234"));
}

TEST_F(EventBus, CallsRegisteredHandlersInOrderAndRefusesIdsOutOfRange) {
    bus->DelayedStart(CLASS_IP);
    const auto first = Listen([&](int id) { seen.push_back(id); });
    Listen([&](int id) { seen.push_back(id + 100); });
    // One key below the range and one above it: registering is refused, and posting leaves no
    // trace in `seen`.
    for (const int key : {-1, 148}) {
        EXPECT_FALSE(bus->RegisterEvent(key, "bad", CLASS_IP, CallHandler, first));
        fcEventManager::Post(std::make_unique<Event>(9, key));
    }

    // The timer keeps a pointer to the prototype, so the prototype is declared first and outlives
    // it.
    const Event prototype{7};
    FCTimer timer{1ms};
    timer.eventPrototype = &prototype;
    time.Step();
    bus->DispatchQueued(CLASS_IP);
    // The first handler is gone, so the next event gives just 100. The one posted after the stop
    // is not handled at all.
    bus->DeregisterEvent(2, CLASS_IP, CallHandler, first);
    Post(1);
    bus->DispatchQueued(CLASS_IP);
    bus->StopAllEventsProcessing(CLASS_IP);
    Post(1);
    bus->DispatchQueued(CLASS_IP);
    EXPECT_EQ(seen, (std::vector{7, 107, 100}));
}

// Each letter makes a type of its own, with its own instance and count.
template <char Name>
struct Service : Singleton<Service<Name>> {
    Service() {
        ++constructions;
        // B asks for A while it is being built, so A is finished first and must be destroyed after
        // B.
        if constexpr (Name == 'B') Service<'A'>::Instance();
    }
    ~Service() override {
        std::fprintf(stderr, "~%c", Name);
        // The logger is created between B and C and so is destroyed before B and A, whose
        // destructors still log. The text must not reach stderr, where it would break the expected
        // pattern.
        FCLogger_Log(__FILE__, __LINE__, 4, "General", std::ostringstream{"unseen"});
    }
    void StopWorkers() override { std::fprintf(stderr, "%c", Name); }

    static inline std::atomic<int> constructions = 0;
};

TEST(SingletonDeathTest, ExitStopsAllWorkersThenDestroysInReverseOrderAndLateLoggingIsHarmless) {
    // This style runs the test in a fresh process, without singletons left over from other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        Service<'B'>::Instance();
        FCLogger::Instance()->SetLevel(2U);
        Service<'C'>::Instance();
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "^CBA~C~B~A$");
    EXPECT_DEATH((Service<'D'>::Instance(), CreateSingleton<Service<'D'>>()), "Initialized");
}

TEST(Singleton, IsCreatedOnceByThreadsThatRace) {
    std::vector<std::jthread> threads(8);
    for (auto& thread : threads) thread = std::jthread{[] { Service<'R'>::Instance(); }};
    // Destroying the threads joins them, so the count is final when it is read.
    threads.clear();
    EXPECT_EQ(Service<'R'>::constructions, 1);
}

}  // namespace
