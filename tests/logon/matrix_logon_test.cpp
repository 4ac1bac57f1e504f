/*
 * Plays the log-on server on a loopback connection and checks the bytes of the request, the
 * reading of answers, and the codes for refusals, cut answers, silence and unreachable servers.
 * TakeRequest starts a log-on and accepts its connection, the test then sends bytes written in
 * hexadecimal, and Outcome waits for the log-on thread to end. A profile with a unique identifier
 * makes the client expect a longer answer, in which a result code and a name follow the media
 * servers.
 */
#include <optional>

#include "foundation/system/socket.h"
#include "logon_fixture.h"
#include "support/hex.h"
#include "support/stepped_time.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kKeyOfOps1 = "fb18feec00b6c1774d0a3843437ce245";
constexpr const char* kReceivedByte = "Collections --> ";  // Logged once for each.

// The fields of answers: the log-on server, two media servers, then "accepted" and the name OPS1.
const std::string kThisServer = "7f000001 1f90 ";
const std::string kOtherServer = "0a000009 1f90 ";
const std::string kMedia = "0a000119 c350 0a00011a c351 ";
const std::string kOneMedia = "0a000119 c350 ffffffff c351 ";
// Result code 0, then the name in ten bytes, padded with zeros.
const std::string kAccepted = "0000 4f505331000000000000";

/// The test's thread plays the matrix, over a real connection.
class MatrixLogon : public Logon {
protected:
    MatrixLogon() {
        // Port 0 lets the system pick a free port, which the profile then takes from the listener.
        EXPECT_TRUE(listener->Open(false) && listener->Bind("127.0.0.1", 0) && listener->Listen());
        profile.connectionType = IClientCommandIF::ConnectionType_Meridax;
        profile.loginServerPort = listener->GetLocalPort();
    }

    void GiveIdentifier() { profile.uniqueIdentifier = FromHex("000102030405060708090a0b0c0d0e0f"); }

    /// Starts a log-on and returns its request.
    std::string TakeRequest() {
        Start();
        EXPECT_TRUE(matrix.emplace().Accept(*listener));
        ByteVector request(100);
        // A failed Recv returns a negative number. Clamping it to 0 yields an empty request
        // instead of a huge resize.
        request.resize(std::max(0, matrix->Recv(request, 60s)));
        return Hex(request);
    }

    /// Answers a log-on and keeps the connection open.
    int Answer(const std::string& answer) {
        TakeRequest();
        matrix->Send(FromHex(answer));
        return Outcome();
    }

    std::string MediaServer() const {
        const ConnectionProfile result = task->GetProfile();
        return result.mediaServerAddress + ":" + std::to_string(result.mediaServerPort);
    }

    // Optional, so that a test can replace it with a socket that does not listen.
    std::optional<FCSock> listener{std::in_place};
    std::optional<FCSock> matrix;
};

TEST_F(MatrixLogon, SendsTheRequestByteForByte) {
    const auto expect = [this](const std::string& head, const std::string& types, const std::string& identifier) {
        // The zeros stand for 28 and 8 bytes, which makes 58 bytes without an identifier and 74
        // with one. Converting there and back drops the spaces. No answer follows, so the log-on
        // is cancelled to let the next one start.
        EXPECT_EQ(TakeRequest(),
                  Hex(FromHex(head + std::string(56, '0') + types + std::string(16, '0') + identifier + "0000")));
        client.Cancel();
    };
    profile.uniqueIdentifier = {1, 2, 3};  // Of the wrong size, so as good as none.
    expect("0b37 4f505331000000000000", "0604 00000000 8012", "");

    GiveIdentifier();
    // Twelve letters, of which the ten-byte field takes A to J.
    profile.userName = "ABCDEFGHIJKL";
    config->GetMeridaxConfig().SetNetworkType(5);
    config->SetPanelType(0x8300);
    expect("1947 4142434445464748494a", "0204 00000000 8300", Hex(profile.uniqueIdentifier));

    config->SetPanelType(0x8012);
    // The log-on's own panel type wins over the general one: 8300 is sent although the panel type
    // is 8012.
    config->SetLoginSpecificPanelType(0x8300);
    expect("1b47 4142434445464748494a", "0204 00000000 8300", Hex(profile.uniqueIdentifier));
}

TEST_F(MatrixLogon, ReadsBothLayoutsAndChoosesTheMediaServer) {
    // The answers starting 0a34 and 0a28 name no log-on server. If the answer names the server
    // that was reached, or the second media address is ffffffff, the first media server is taken
    // whole. Otherwise the profile's host is joined with the second port, which gives
    // localhost:50001.
    const struct {
        std::string answer;
        const char *mediaServer, *protocol;
    } cases[] = {
        {"1a10" + kThisServer + kMedia, "10.0.1.25:50000", "Protocol 1.01"},
        {"1810" + kOtherServer + kMedia, "localhost:50001", "Protocol 0.09"},
        {"0a35" + kOtherServer + kOneMedia, "10.0.1.25:50000", "UNKNOWN assuming 1.01"},
        {"0a34" + kMedia, "localhost:50001", "Protocol 0.08"},
        {"0a28" + kOneMedia, "10.0.1.25:50000", "Protocol 0.08"},
    };
    profile.loginServerAddress = "localhost";
    for (const bool identified : {false, true}) {
        if (identified) {
            GiveIdentifier();
            // The key must now come from the name in the answer, since this one would give
            // another.
            profile.userName = "another";
        }
        for (const auto& [answer, mediaServer, protocol] : cases) {
            SCOPED_TRACE(answer);
            const int logged = log.Count(protocol);
            EXPECT_EQ(Answer(answer + (identified ? kAccepted : "")), 130);
            EXPECT_EQ(MediaServer(), mediaServer);
            EXPECT_EQ(task->GetProfile().initialHexKey, kKeyOfOps1);
            EXPECT_EQ(log.Count(protocol), logged + 1);
        }
    }
    EXPECT_FALSE(log.Contains(kKeyOfOps1));
}

TEST_F(MatrixLogon, DerivesTheKeyFromTheNameAsItWasSent) {
    // Neither the empty password nor the text after OPS1 changes the key. The tail also makes the
    // fixture fail the test if the whole name is logged.
    profile.userName = "OPS1secret-and-more";
    profile.password = "";
    EXPECT_EQ(Answer("0a28" + kMedia), 130);
    EXPECT_EQ(task->GetProfile().initialHexKey, kKeyOfOps1);
}

TEST_F(MatrixLogon, TakesAnAnswerByteByByte) {
    GiveIdentifier();
    TakeRequest();
    int sent = 0;
    const auto answer = FromHex("1a47" + kThisServer + kMedia + kAccepted);
    for (const std::uint8_t byte : answer) {
        ASSERT_EQ(task->GetTaskStatus(), IClientTask::TaskStatus_Authenticating);
        matrix->Send(ByteSpan{&byte, 1});
        ++sent;
        // Waiting until the byte is logged keeps it from reaching the client together with the
        // next one.
        ASSERT_TRUE(WaitUntil([&] { return log.Count(kReceivedByte) == sent; }));
    }
    EXPECT_EQ(Outcome(), 130);
    EXPECT_EQ(task->GetProfile().initialHexKey, kKeyOfOps1);
}

TEST_F(MatrixLogon, ARefusalGivesItsCodeAndLeavesTheTaskAlone) {
    GiveIdentifier();
    const std::string head = "1a47" + kThisServer + kMedia;
    // The connection stays open, so each refusal must be recognised from these bytes alone: "ff"
    // from the first byte, the others without the name that would follow an acceptance.
    const std::pair<std::string, int> cases[] = {
        {"ff", 151}, {head + "0002", 143}, {head + "0006", 157}, {head + "0007", 158}, {head + "0300", 151}};
    for (const auto& [answer, code] : cases) {
        EXPECT_EQ(Answer(answer), code);
        // No address, port 0 and no key, although most of these answers carried media servers.
        EXPECT_EQ(MediaServer() + task->GetProfile().initialHexKey, ":0");
    }
}

TEST_F(MatrixLogon, ATruncatedAnswerIsNone) {
    GiveIdentifier();
    const ByteVector whole = FromHex("1a47" + kThisServer + kMedia + kAccepted);
    // The whole answer has 32 bytes. 20 is where an answer without result and name would be
    // complete, and 31 is one byte short.
    for (const std::size_t size : {0, 1, 20, 31}) {
        TakeRequest();
        matrix->Send(ByteSpan{whole}.first(size));
        matrix.reset();
        EXPECT_EQ(Outcome(), 150) << size;
    }
}

TEST_F(MatrixLogon, WaitsTenSecondsForTheWholeAnswer) {
    ManualClock clock;
    TakeRequest();
    // Each byte shows that the log-on is still waiting, and must not win it more time.
    int sent = 0;
    // The bytes arrive at 0, 9999 and 9999 ms, and the last step reaches 10,000 ms. Had a byte
    // restarted the wait, that final millisecond would not end it.
    for (const auto step : {9999ms, 0ms, 1ms}) {
        matrix->Send(FromHex("1a"));
        ++sent;
        EXPECT_TRUE(WaitUntil([&] { return log.Count(kReceivedByte) == sent; }));
        clock.Advance(step);
    }
    EXPECT_EQ(Outcome(), 150);
}

TEST_F(MatrixLogon, SilenceFailsInTimeOrWhenCancelled) {
    ManualClock clock;
    TakeRequest();
    client.Cancel();
    EXPECT_EQ(Outcome(), 150);

    TakeRequest();
    // Each poll moves the clock on by a second, so the wait runs out without ten real seconds
    // passing.
    EXPECT_TRUE(WaitUntil([&] {
        clock.Advance(1s);
        return !client.IsThreadRunning();
    }));
    EXPECT_EQ(Outcome(), 150);
}

TEST_F(MatrixLogon, AnUnreachableServerFailsTheConnection) {
    // Bound, so that no other test takes the port, but not listening.
    ASSERT_TRUE(listener.emplace().Open(false) && listener->Bind("127.0.0.1", 0));
    // The replaced listener has a new port, so the one set by the constructor no longer applies.
    profile.loginServerPort = listener->GetLocalPort();
    EXPECT_EQ(LogOn(), 148);

    // The resolver refuses this name without asking a server.
    profile.loginServerAddress = "no..name";
    EXPECT_EQ(LogOn(), 148);
}

}  // namespace
