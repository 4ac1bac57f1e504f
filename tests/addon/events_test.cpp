/*
 * Feeds client and controller events to nodeICC_Callback and compares the JSON texts that come out
 * of the EventQueue character by character. Further tests cover what is dropped or logged, how
 * repeated log lines are held back, what happens when the queue is full, and the worker that
 * empties the queue on behalf of the host. Each test gets a new fixture and so an empty queue, but
 * the AudioInfo instance and the log throttling outlive a test. That is why tests that count log
 * lines bring their own ManualClock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "addon/core/event_json.h"
#include "addon/core/progress_worker.h"
#include "audio/library/audio_info.h"
#include "client/events/client_events.h"
#include "controller/controller_events.h"
#include "foundation/logging/log_throttle.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"
#include "support/wait.h"

namespace {

using Events = std::vector<TICEvents>;

class HostEvents : public testing::Test {
protected:
    Events Drain() {
        Events events;
        queue.Drain([&](TICEvents event) { events.push_back(std::move(event)); });
        return events;
    }

    // Expects the queue to be empty beforehand, since exactly one event may come out. The size
    // check guards events[0]; when it fails it leaves only this helper, and the calling test goes
    // on.
    void ExpectText(const IClientEvent& event, int type, const std::string& text) {
        nodeICC_Callback(queue, event);
        const Events events = Drain();
        ASSERT_EQ(events.size(), 1U) << text;
        EXPECT_EQ(events[0].type, type) << text;
        EXPECT_EQ(events[0].text, text);
    }

    EventQueue queue;
};

TEST_F(HostEvents, ClientEventsHaveTheirExactTexts) {
    // The server number must come out unsigned, 4294967294 and not -2. The 64-bit address is a
    // string, because a JavaScript number is exact only up to 2^53.
    ExpectText(ICPresenceServerOnLine{1, {0xFFFFFFFE, ~0ULL}}, 0,
               R"({ "event": "OnLine","server":4294967294,"ivp":"18446744073709551615"})");
    ExpectText(ICDataConnectionStatus{1, {false, 2}}, 1,
               R"({ "event": "DataReady","isReady":false,"disconnectReason":2})");
    // The quotes, the backslash, the newline and the control character are escaped, while '%', '/'
    // and the é pass through unchanged. The id 0x80000000 would turn negative if it were printed
    // as a signed int.
    ExpectText(ICNewConferenceItem{1, {.conferenceId = 0x80000000, .name = "100% \"A\\B\"/\n\x01é"}}, 5,
               R"({ "event":"Conference","name":"100% \"A\\B\"/\n\u0001é","cid":2147483648})");
    ExpectText(ICConfStatusUpdate{1, 7, {0xFFFFFFFF}}, 9,
               R"({ "event": "ConfStatusUpdate", "cid": 7, "perm": 4294967295})");
    // The key 0x81770107 comes out as 8454404, which is 0x810104, so it is not passed on as it
    // stands. U+10FFFF is the highest code point there is and takes four bytes in UTF-8.
    ExpectText(IClientMdxTextEvent{1, {0x81770107, U"é€\U0010FFFF\""}}, 16,
               "{ \"event\":\"MdxText\",\"gKey\":8454404,\"text\":\"é€\U0010FFFF\\\"\"}");
    ExpectText(IClientMdxTextEvent{1}, 16, R"({ "event":"MdxText","gKey":0,"text":""})");
    // 65538 is 1 * 65536 + 2: region 1 above the low 16 bits and key 3 as 2, with no trace of page
    // 9. The value is printed as signed, so ~0U shows as -1.
    ExpectText(
        IClientMdxIndicatorEvent{1, {.key = 3, .page = 9, .region = 1, .flashRate = 15, .indicator = 8, .value = ~0U}},
        17, R"({ "event":"MdxIndicator","gKey":65538,"ind":8,"value":-1,"rate":15})");
    ExpectText(IClientMdxCallEvent{1, {true}}, 20, R"({ "event":"MdxCall","called":true})");
    // Here a true is written as 1, unlike "called" and "isReady", which are written as JSON
    // booleans.
    ExpectText(IClientMdxAuthticationFailed{1, {4, true}}, 22,
               R"({ "event":"MdxAuthenticationFailed","error":4,"retry":1})");
    // Unescaped, this reason would close the string early and add a member "x" to the object.
    ExpectText(IClientSessionDisconnectionRequestEvent{1, {"\",\"x\":\""}}, 29,
               R"({"event":"SessionDisconnectionRequest","reason":"\",\"x\":\""})");
    ExpectText(
        IClientMatrixVersionRequestEvent{1, {65535, 2, 3, 7, 255}}, 30,
        R"({"event":"MatrixVersionRequest","mMajor":65535,"mMinor":2,"mRevision":3,"mSystemMajor":7,"mSystemMinor":255})");
}

TEST_F(HostEvents, KeysetEventsHaveTheirExactTextsAndPanelReadyEndsTheSilence) {
    // AudioInfo is a single shared instance, so the test sets the divisor itself. The three events
    // that follow must leave it alone, and only ICCtrlEvMdxReady puts it back to 1.
    AudioInfo::Instance()->path.divisor = kSilencingDivisor;
    ExpectText(
        ICKeysetUpdate{
            1, 0x10000004, 17, U"Bühne", {EKeyIndicator{1}, EKeyIndicator{2}, EKeyIndicator{0}, EKeyIndicator{7}}},
        4096,
        R"({ "event":"KSUpdate","gKey":268435460,"keyType0":1,"keyType1":2,"keyType2":0,"keyType3":7,"text":"Bühne"})");
    ExpectText(ICKSIndicatorUpdate{1, 0x10000004, 4, 1}, 4096, R"({ "event":"KSIndicator","gKey":268435460,"ind":4})");
    ExpectText(ICKSReplyUpdate{1, {.nextAvailable = true, .topKey = 0x90000000, .topState = 2}}, 4096,
               R"({ "event":"KSReply","gTopKey":2415919104,"topState":2,"leftState":1,"rightState":0})");
    EXPECT_EQ(AudioInfo::Instance()->path.divisor, kSilencingDivisor);

    ExpectText(ICCtrlEvMdxReady{1}, 4096, R"({ "event":"KSPanelReady"})");
    EXPECT_EQ(AudioInfo::Instance()->path.divisor, 1);
}

TEST_F(HostEvents, OtherEventsAreDropped) {
    const ManualClock clock;  // A clock of its own, so that no earlier test has used up the lines.
    const LogCapture log;
    // These types and the external controller event are dropped without a log line, unlike the
    // contact update further down.
    for (const int type : {13, 18, 19}) nodeICC_Callback(queue, IClientCnctEvent{ClientEventType{type}, 1});
    nodeICC_Callback(queue, ICCtrlEvExternal{1, 2});
    EXPECT_EQ(log.Text(), "");

    nodeICC_Callback(queue, ICContactStatusUpdate{1});
    EXPECT_TRUE(log.Contains("nodeICC_Callback - Unsupported event received: 2"));
    // Surrogates and values above 0x10FFFF have no UTF-8 form. The failure is caught and logged
    // inside the callback, and nothing is queued.
    for (const char32_t point : {0xD800, 0xDFFF, 0x110000})
        nodeICC_Callback(queue, IClientMdxTextEvent{1, {0, {point}}});
    EXPECT_EQ(log.Count("nodeICC_Callback Failure Reason: wstring_convert: to_bytes error"), 3);
    // The type says MdxText but the object is only the base class, so there is no text to read.
    // This is the fourth failure.
    nodeICC_Callback(queue, IClientCnctEvent{ClientEventType::MdxText, 1});
    EXPECT_EQ(log.Count("nodeICC_Callback Failure Reason: "), 4);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(HostEvents, AFloodOfUnsupportedEventsIsLoggedOnceForEachType) {
    constexpr int kBurst = 1000;
    const int types[] = {2, 3, 6, 8, 12, 24, 25, 26, 27};
    ManualClock clock;
    const LogCapture log{4};
    const auto line = [](int type) { return "nodeICC_Callback - Unsupported event received: " + std::to_string(type); };
    // Interleaved, so that no type's flood hides another's first line.
    for (int round = 0; round < kBurst; ++round) {
        for (const int type : types) nodeICC_Callback(queue, IClientCnctEvent{ClientEventType{type}, 1});
    }
    EXPECT_TRUE(Drain().empty());
    // The newline keeps type 2 from also matching the lines of types 24 to 27.
    for (const int type : types) EXPECT_EQ(log.Count(line(type) + "\n"), 1) << type;

    // The first event of each type was logged and 999 were held back. The next one after the
    // period is counted with them, which makes 1000.
    clock.Advance(LogThrottle::kPeriod);
    for (const int type : types) {
        nodeICC_Callback(queue, IClientCnctEvent{ClientEventType{type}, 1});
        EXPECT_TRUE(log.Contains(line(type) + " (1000 times since the last such line)")) << type;
    }
    ExpectText(IClientMdxCallEvent{1, {true}}, 20, R"({ "event":"MdxCall","called":true})");
}

TEST_F(HostEvents, AThousandWaitInOrderAndTheNextIsLost) {
    ManualClock clock;
    const LogCapture log;
    for (int round = 1; round <= 2; ++round) {
        // This pushes 1001 events, 0 to 1000, of which the last finds no room.
        for (int i = 0; i <= 1000; ++i) nodeICC_Callback(queue, IClientMdxAuthticationFailed{1, {i}});
        const Events events = Drain();
        ASSERT_EQ(events.size(), 1000U);
        // The colon and comma enclose the number, so that 1 does not match 10 or 100.
        for (int i = 0; i < 1000; ++i) EXPECT_NE(events[i].text.find(':' + std::to_string(i) + ','), std::string::npos);
        EXPECT_EQ(log.Count("The queue is full of events."), round);
        // Without this step the second round's line would fall into the same period and be held
        // back.
        clock.Advance(LogThrottle::kPeriod);
    }
}

TEST_F(HostEvents, EventsLostWhileTheHostIsBehindAreLoggedOnceAPeriod) {
    constexpr int kBurst = 1000;
    ManualClock clock;
    const LogCapture log;
    const std::string line = "nodeICC_Callback() The queue is full of events. Cannot add new event !";
    for (int i = 0; i < static_cast<int>(EventQueue::kCapacity) + kBurst; ++i) {
        nodeICC_Callback(queue, IClientMdxAuthticationFailed{1, {i}});
    }
    EXPECT_EQ(log.Count(line), 1);

    clock.Advance(LogThrottle::kPeriod);
    nodeICC_Callback(queue, IClientMdxAuthticationFailed{1, {0}});
    EXPECT_EQ(log.Count(line), 2);
    EXPECT_TRUE(log.Contains(line + " (1000 times since the last such line)"));
    // The host catches up: what waited comes in order, and the queue takes events again.
    const Events events = Drain();
    ASSERT_EQ(events.size(), EventQueue::kCapacity);
    // The last event kept is number 999, so a full queue refuses new events and does not push out
    // old ones.
    EXPECT_NE(events.back().text.find(":999,"), std::string::npos);
    ExpectText(IClientMdxCallEvent{1, {true}}, 20, R"({ "event":"MdxCall","called":true})");
}

TEST_F(HostEvents, TheErrorAndTheUserNameFollowTheQueuedEventsOnce) {
    const TICEvents dataReady{1, "ready"};
    const TICEvents other{5, "other"};
    // The name waits for a DataReady event, type 1. The drain below sees only another type and so
    // must not bring the name out.
    queue.SetZtidUsername("an\"na");
    queue.Push(other);
    EXPECT_EQ(Drain(), Events{other});

    // Two reports before a drain give a single event, which comes after the queued ones and before
    // the user name.
    queue.ReportAudioError();
    queue.ReportAudioError();
    queue.Push(dataReady);
    queue.Push(other);
    EXPECT_EQ(Drain(), (Events{dataReady,
                               other,
                               {9, R"({ "event":"AudioHandlerError","code":1})"},
                               {10, R"({"event":"ZTIDUsernameRequest","username":"an\"na"})"}}));

    // A second DataReady brings back neither the error nor the name, as both have been delivered.
    queue.Push(dataReady);
    EXPECT_EQ(Drain(), Events{dataReady});
}

TEST_F(HostEvents, TheWorkerDeliversEachProducersEventsInOrderAndThenCompletes) {
    constexpr int kEach = 600;  // Three times that is more than the queue holds.
    // The event type carries the producer's number, so next[type] is the text expected next from
    // that producer. A lost, doubled or reordered event breaks the comparison.
    std::vector<int> next(3);
    std::vector<int> atCompletion;
    {
        const NIClientProgressWorker worker{
            queue, [&](const TICEvents& event) { EXPECT_EQ(event.text, std::to_string(next[event.type]++)); },
            [&] { atCompletion = next; }};
        // Declared after the worker and so destroyed first: the producers are joined while the
        // worker still empties the queue. The worker's destructor must then deliver what is left
        // before it completes, or atCompletion would fall short of 600.
        std::vector<std::jthread> producers;
        for (const int producer : {0, 1, 2}) {
            producers.emplace_back([this, producer] {
                // Push returns false while the queue is full, so each producer tries again until
                // there is room.
                for (int i = 0; i < kEach; ++i)
                    ASSERT_TRUE(WaitUntil([&] { return queue.Push({producer, std::to_string(i)}); }));
            });
        }
    }
    EXPECT_EQ(atCompletion, std::vector<int>(3, kEach));
}

TEST_F(HostEvents, AFailureEndsTheWorkerButItStillCompletes) {
    const LogCapture log;
    std::atomic<bool> completed = false;
    queue.Push({5, "text"});
    const NIClientProgressWorker worker{queue, [](const TICEvents&) { throw std::runtime_error{"no memory"}; },
                                        [&] { completed = true; }};
    // The worker is still alive here, so completion has to follow from the failure itself and not
    // from the destructor.
    ASSERT_TRUE(WaitUntil([&] { return completed.load(); }));
    EXPECT_TRUE(log.Contains("Execute Failure Reason: no memory"));
}

}  // namespace
