/*
 * Plays the host's side of a log-on through CRkConnectMgr and checks what comes back. A request
 * goes out through ExecuteRKAuthenticationRequest, its answer returns through
 * OnAuthenticationResponse, and the outcome shows in three places: the result code, the token and
 * the Settings given to ApplyAnswer. Some tests answer from inside the request, others while it
 * waits on a second thread. The bridge remembers a user name and an encryption mode between
 * log-ons, so the order of the log-ons within a test matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "addon/core/rk_connect_mgr.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace RkConnectMgr {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<std::string>;

// The fixture is itself the Link that the bridge calls. The members declared after the bridge do
// not exist yet when it is given *this, and are gone before it is destroyed.
class RkBridge : public testing::Test, public Link {
protected:
    void ExecuteRKAuthenticationRequest(std::string text) noexcept override {
        request = std::move(text);
        for (const auto& answer : promptAnswers) bridge.OnAuthenticationResponse(answer);
        // Counted last, so that a thread which sees the count rise also finds the request text
        // written.
        ++requests;
    }

    void ApplyAnswer(const Settings& settings) override {
        applied.push_back(settings);
        if (whileApplying) whileApplying();
    }

    int Request(std::chrono::seconds timeout, const std::string& user = "anna") {
        // The account name carries a prefix that must not appear in the request, where the user is
        // just "anna". The quote and backslash in the password test the escaping.
        return bridge.SendAuthenticationRequest("rk", 443, "client_ivr.tvn." + user, "pass\"w\\ord", 3, timeout, token);
    }

    /// One log-on whose answers come before it has begun to wait.
    int LogOn(std::vector<std::string> answers, const std::string& user = "anna") {
        promptAnswers = std::move(answers);
        // With no time to wait, only an answer that is already there can count.
        return Request(0s, user);
    }

    /// A log-on that is waiting on a thread of its own.
    std::future<int> WaitingLogOn() {
        // The long time-out means that a test which ends sooner was ended by an answer or by
        // Close.
        auto result = std::async(std::launch::async, [this] { return Request(100s); });
        EXPECT_TRUE(WaitUntil([this] { return requests > 0; }));
        return result;
    }

    LogCapture log;
    CRkConnectMgr bridge{*this};
    std::atomic<int> requests = 0;
    std::string request;
    std::string token;
    std::vector<std::string> promptAnswers;
    std::vector<Settings> applied;
    std::function<void()> whileApplying;
};

TEST_F(RkBridge, AppliesTheFirstAnswerAndLogsNoSecret) {
    const std::string answer = R"({"ok":true,"token":"T0KEN","username":"Anna B","id":"4000000000","codec":5,
        "encConfig":{"mode":1,"keys":["K3Y-a",7,"K3Y-b"]},"echo":{"password":"pass\"w\\ord"}})";
    // The second answer must change nothing: the token stays T0KEN and the settings are applied
    // once. The 7 among the keys is skipped, and the id is a string whose number is too large for
    // a signed 32-bit int.
    EXPECT_EQ(LogOn({answer, R"({"ok":true,"token":"T0KEN-2"})"}), 130);

    EXPECT_EQ(request,
              R"({"host":"rk","port":443,"username":"anna","password":"pass\"w\\ord","encSupport": {"types": [0,1]}})");
    EXPECT_EQ(token, "T0KEN");
    ASSERT_EQ(applied.size(), 1U);
    EXPECT_EQ(applied[0].userName, "Anna B");
    EXPECT_EQ(applied[0].userId, 4000000000U);
    EXPECT_EQ(applied[0].codec, 5);
    EXPECT_EQ(applied[0].encryption.mode, 1);
    EXPECT_EQ(applied[0].encryption.keys, (Keys{"K3Y-a", "K3Y-b"}));

    // An answer cut off in the middle and one that is valid JSON but no object both give 131. The
    // first is 25 bytes long, and the log shows that length in place of the text.
    EXPECT_EQ(LogOn({R"({"ok":true,"token":"T0KEN)"}), 131);
    EXPECT_EQ(LogOn({R"("T0KEN")"}), 131);
    EXPECT_TRUE(log.Contains(R"("username":"Anna B")"));
    EXPECT_TRUE(log.Contains("Response: <25 bytes"));
    // The password is looked for both as it stands and with its backslash doubled, as JSON writes
    // it.
    for (const char* secret : {"T0KEN", "K3Y", "w\\\\ord", "w\\ord"}) EXPECT_FALSE(log.Contains(secret)) << secret;
}

TEST_F(RkBridge, FailuresGiveTheirCodesAndNeverAnEarlierToken) {
    // Nested so deeply that a parser which recursed without a limit would run out of stack. The
    // answer has to be refused like any other unreadable one.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::vector<std::pair<std::string, int>> cases = {
        {R"({"ok":false,"ecode":1})", 143},
        {R"({"ok":false,"ecode":"2"})", 157},
        {R"({"ecode":4})", 144},
        {R"({"ok":1,"ecode":6,"token":"t","encConfig":{"mode":1}})", 159},
        {R"({"ok":false,"ecode":-2})", 132},
        {R"({"ok":false,"ecode":3})", 131},
        {"", 131},
        {R"({"nested":)" + deep + "}", 131},
        {R"({"ok":true,"username":"x","encConfig":7})", 134},
        {R"({"ok":true,"token":")" + std::string(256, 't') + R"("})", 134},
    };
    for (const auto& [answer, result] : cases) {
        SCOPED_TRACE(answer.substr(0, 60));
        // Each case starts from a log-on that succeeds and leaves a token, so the empty token
        // afterwards shows that the failure cleared it. 255 characters is the longest token taken
        // here; the last case has 256 and fails.
        ASSERT_EQ(LogOn({R"({"ok":true,"token":")" + std::string(255, 'e') + R"("})"}), 130);
        EXPECT_EQ(LogOn({answer}), result);
        EXPECT_EQ(token, "");
        const Settings& settings = applied.back();
        EXPECT_FALSE(settings.userName || settings.codec || settings.encryption.mode);
    }
}

TEST_F(RkBridge, AnAnswerWithoutAUsableNameKeepsTheNameOfAnEarlierOne) {
    LogOn({R"({"ok":true,"token":"t"})"}, "ben");
    EXPECT_EQ(applied.back().userName, "ben") << "no answer has named the user yet";
    EXPECT_EQ(applied.back().givenUserName, std::nullopt);

    LogOn({R"({"ok":true,"token":"t","username":"first","id":1})"});
    // A missing name, an empty one and one of 128 characters all count as no name. Only the name
    // is carried over: the id of the earlier answer is not.
    const std::string nameless[] = {R"({"ok":true,"token":"t"})", R"({"ok":true,"token":"t","username":""})",
                                    R"({"ok":true,"token":"t","username":")" + std::string(128, 'n') + R"("})"};
    for (const auto& answer : nameless) {
        SCOPED_TRACE(answer.substr(0, 50));
        EXPECT_EQ(LogOn({answer}, "ben"), 130);
        EXPECT_EQ(applied.back().userName, "first");
        EXPECT_EQ(applied.back().givenUserName, "first");
        EXPECT_EQ(applied.back().userId, std::nullopt);
        EXPECT_EQ(applied.back().codec, 0);
    }

    // A refusal, or an answer without a token, names nobody.
    for (const char* answer : {R"({"ok":false,"username":"x"})", R"({"ok":true,"username":"x"})"}) {
        LogOn({answer}, "cleo");
        EXPECT_FALSE(applied.back().userName || applied.back().givenUserName) << answer;
    }
    // The refused answers in between neither replaced nor cleared the remembered name.
    LogOn({R"({"ok":true,"token":"t"})"}, "cleo");
    EXPECT_EQ(applied.back().userName, "first");
}

TEST_F(RkBridge, TheEncryptionModeHoldsUntilTheNextLogOnOfTheHost) {
    // There is no token, so the log-on fails, yet its mode 1 is applied and remembered.
    EXPECT_EQ(LogOn({R"({"ok":true,"encConfig":{"mode":1}})"}), 134);
    EXPECT_EQ(applied.back().encryption.mode, 1);
    EXPECT_EQ(applied.back().encryption.keys, std::nullopt);

    const std::string inTheClear = R"({"ok":true,"token":"t","encConfig":{"mode":0,"keys":[]}})";
    // After mode 1, an answer with mode 0 gives 1032 although it carries a token, and its
    // encryption settings are withheld. Once the mode is forgotten, the same answer gives 130.
    EXPECT_EQ(LogOn({inTheClear}), 1032);
    EXPECT_EQ(applied.back().userName, "anna");
    EXPECT_FALSE(applied.back().encryption.mode || applied.back().encryption.keys);

    bridge.ForgetEncryptionMode();
    EXPECT_EQ(LogOn({inTheClear}), 130);
    EXPECT_EQ(applied.back().encryption.keys, Keys{});
}

TEST_F(RkBridge, AnAnswerAfterTheTimeOutIsDropped) {
    token = "kept";
    EXPECT_EQ(LogOn({}), 134);
    // Nobody is waiting for this answer. The next log-on must time out as well and not pick it up.
    bridge.OnAuthenticationResponse(R"({"ok":true,"token":"late"})");
    EXPECT_EQ(LogOn({}), 134);

    // A time-out leaves the caller's token as it was, whereas a failing answer empties it.
    EXPECT_EQ(token, "kept");
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(log.Count("Timed out!"), 2);
    EXPECT_TRUE(log.Contains("is called too late."));
}

TEST_F(RkBridge, AWaitingRequestSurvivesAbortAndASecondRequest) {
    auto result = WaitingLogOn();
    bridge.Abort();
    // A second request is turned away at once and never reaches the host, so the count stays at 1.
    // The first one is still waiting, in spite of the Abort.
    EXPECT_EQ(Request(100s), 134);
    EXPECT_EQ(requests, 1);

    // The task loop asks with the manager's lock held, which applying the answer waits for.
    whileApplying = [this] { EXPECT_TRUE(std::async(std::launch::async, [this] { return bridge.IsBusy(); }).get()); };
    bridge.OnAuthenticationResponse(R"({"ok":true,"token":"t"})");
    EXPECT_EQ(result.get(), 130);
    EXPECT_FALSE(bridge.IsBusy());
}

TEST_F(RkBridge, CloseEndsTheWaitAndRefusesLaterRequests) {
    auto result = WaitingLogOn();
    bridge.Close();
    bridge.OnAuthenticationResponse(R"({"ok":true,"token":"t"})");
    // 60 seconds is less than the request's own 100, so being ready by then shows that Close ended
    // the wait and not the time-out.
    ASSERT_EQ(result.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(result.get(), 134);
    // Once closed, the bridge refuses without asking the host.
    EXPECT_EQ(Request(100s), 134);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(applied.empty());
}

}  // namespace
}  // namespace RkConnectMgr
