/*
 * Runs the logon client against a scripted TLS service and checks both the result code and what
 * reached the service. Serve starts the service with a chosen certificate, points the profile at
 * its port and moves into its folder. LogOn then makes a whole attempt, while Start and Outcome
 * split one so that a test can cancel in between. The codes expected are 130 for success, 131 for
 * a refusal and 132 for other failures. The working directory belongs to the whole process, so the
 * fixture notes it at the start and restores it at the end.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "../logon_fixture.h"
#include "foundation/system/socket.h"
#include "scripted_service.h"

namespace {

constexpr const char* kDigestOfSecret = "27413e2370e769362ce4a939cbb2d5b2";

// Puts the given status into a user's answer. The id and the key are there whatever the status
// says, so a refusal has to come from the status alone.
std::string UserReply(const std::string& status) {
    return ScriptedService::Envelope("<t:trlpl-authresponse-t>" + status +
                                     "<userId>42</userId><routerInitialKey>secret-key</routerInitialKey>"
                                     "</t:trlpl-authresponse-t>");
}

/// Runs in the service's folder, where cacert.pem is.
class ServiceLogon : public Logon {
protected:
    // This body runs before the members are destroyed, so the process has left the service's
    // folder by the time the service goes.
    ~ServiceLogon() override { std::filesystem::current_path(home_); }

    // A test may call this more than once: emplace destroys the earlier service before it builds
    // the next, and the profile then gets the new port.
    void Serve(const std::string& certificate = "{}") {
        service.emplace(certificate).Reply(UserReply("<userStatus>OK</userStatus>"));
        std::filesystem::current_path(service->folder.Path());
        profile.connectionType = IClientCommandIF::ConnectionType_User;
        profile.loginServerPort = static_cast<std::uint16_t>(std::stoi(service->Port()));
    }

    // An empty request shows that the client gave up before it sent anything, so neither the name
    // nor the password got out.
    void ExpectFailureBeforeAnyRequest() {
        EXPECT_EQ(LogOn(), 132);
        EXPECT_EQ(service->Request(), "");
    }

    std::optional<ScriptedService> service;

private:
    const std::filesystem::path home_ = std::filesystem::current_path();
};

TEST_F(ServiceLogon, AUserSendsTheSaltedDigestAndGetsItsIdAndKey) {
    Serve();
    EXPECT_EQ(LogOn(), 130);
    EXPECT_EQ(service->RequestBody(), "<ns3:trlpl-authenticatesoftsetuser><username>OPS1</username><hexPaSsmd5Pswd>" +
                                          std::string{kDigestOfSecret} +
                                          "</hexPaSsmd5Pswd><version>2.8.0.1</version><ipAddress>127.0.0.1</ipAddress>"
                                          "<srcCallId>77</srcCallId></ns3:trlpl-authenticatesoftsetuser>");
    EXPECT_EQ(task->GetProfile().userId, 42U);
    EXPECT_EQ(task->GetProfile().initialHexKey, "secret-key");
    // The digest stands in for the password on the wire, so it must stay out of the log as well.
    EXPECT_FALSE(log.Contains(kDigestOfSecret));
}

// A channel's password goes out unhashed, though its element has the same name as the one that
// holds a user's digest. The user name contains XML's own characters and must arrive escaped.
TEST_F(ServiceLogon, AChannelSendsItsPasswordAsStored) {
    Serve();
    service->Reply(
        ScriptedService::Envelope("<t:trlpl-channel-authresponse-t><status>OK</status><channelId>-2</channelId>"
                                  "<routerInitialKey>secret-key</routerInitialKey></t:trlpl-channel-authresponse-t>"));
    profile.connectionType = IClientCommandIF::ConnectionType_KalimarChannel;
    profile.loginServerAddress = "localhost";
    profile.userName = "a<b&c";

    EXPECT_EQ(LogOn(), 130);
    EXPECT_EQ(service->RequestBody(),
              "<ns3:trlpl-authenticatechannel><username>a&lt;b&amp;c</username><hexPaSsmd5Pswd>secret</hexPaSsmd5Pswd>"
              "<version>2.8.0.1</version><ipAddress>Unknown Address</ipAddress><srcCallId>77</srcCallId>"
              "</ns3:trlpl-authenticatechannel>");
    EXPECT_NE(service->Request().find("\nservername: localhost\n"), std::string::npos);
    // The id is signed in the answer but unsigned in the profile: -2 becomes 4294967296 - 2, which
    // is 0xFFFFFFFE.
    EXPECT_EQ(task->GetProfile().userId, 0xFFFFFFFEU);
    EXPECT_EQ(task->GetProfile().initialHexKey, "secret-key");
}

// The rows differ in small ways on purpose. K passes but KO does not, and an HTTP status of 404
// outweighs an OK in the body. Among the faults with code t:Denied, a text without digits or with
// 0 gives 131, while 17 or no text at all gives 132.
TEST_F(ServiceLogon, TheAnswerDecidesTheCode) {
    Serve();
    const struct {
        std::string reply;
        const char* options;
        int code;
    } cases[] = {
        {UserReply("<userStatus>K</userStatus>"), "{}", 130},
        {UserReply("<userStatus>KO</userStatus>"), "{}", 131},
        {UserReply("<userStatus>KO: unknown user</userStatus>"), "{}", 131},
        {UserReply("<userStatus/>"), "{}", 131},
        {UserReply(""), "{}", 131},
        {UserReply("<userStatus>OK</userStatus>"), R"({"status":404})", 132},
        {UserReply("<userStatus>OK</userStatus>").substr(0, 300), "{}", 132},
        // A service that answers, but with no status, has refused: a later attempt may pass.
        {ScriptedService::Fault("t:Denied", "<faultstring>no digits</faultstring>"), R"({"status":500})", 131},
        {ScriptedService::Fault("t:Denied", "<faultstring>0</faultstring>"), R"({"status":500})", 131},
        {ScriptedService::Envelope(""), "{}", 131},
        {ScriptedService::Fault("t:Denied", "<faultstring>17</faultstring>"), R"({"status":500})", 132},
        {ScriptedService::Fault("t:Denied", ""), R"({"status":500})", 132},
        {ScriptedService::Fault("e:Server", "<faultstring>no digits</faultstring>"), R"({"status":500})", 132},
        {"garbage", "{}", 132},
        {"", "{}", 132},
    };
    for (const auto& [reply, options, code] : cases) {
        service->Reply(reply, options);
        EXPECT_EQ(LogOn(), code) << reply;
        // No failing answer may leave a key in the profile, even though the user replies that are
        // refused carry one.
        EXPECT_EQ(task->GetProfile().initialHexKey.empty(), code != 130);
    }
}

TEST_F(ServiceLogon, SilenceFailsInTimeOrWhenCancelled) {
    Serve();
    service->Reply("", R"({"silent":true})");
    Start();
    // Waiting for the request makes sure that the cancel hits the wait for the answer, not the
    // connecting before it.
    ASSERT_TRUE(WaitUntil([this] { return !service->Request().empty(); }));
    client.Cancel();
    EXPECT_EQ(Outcome(), 132);

    // The second attempt is not cancelled and ends by its own time-out. The log line below is
    // counted over both attempts.
    EXPECT_EQ(LogOn(), 132);
    EXPECT_EQ(log.Count("EOF Error - probably timed out!"), 2);
}

// Works without Serve, so `service` is empty here and must not be used.
TEST_F(ServiceLogon, CanBeCancelledInTheHandshake) {
    FCSock listener;
    // Port 0 lets the system pick a free one, which is known only after Bind; the profile reads it
    // back below.
    ASSERT_TRUE(listener.Open(false) && listener.Bind("127.0.0.1", 0) && listener.Listen());
    profile.connectionType = IClientCommandIF::ConnectionType_User;
    profile.loginServerAddress = "localhost";
    profile.loginServerPort = listener.GetLocalPort();
    Start();

    FCSock server;
    std::uint8_t hello[1];
    // One byte received means that the client has begun its handshake. Nothing is ever sent back,
    // so it stays there until the cancel.
    ASSERT_TRUE(server.Accept(listener) && server.Recv(hello, std::nullopt) == 1);
    client.Cancel();
    EXPECT_EQ(Outcome(), 132);
    EXPECT_FALSE(log.Contains("Result=-123")) << "it ran into its time-out";
}

TEST_F(ServiceLogon, TellsNothingToAServerWithABadCertificate) {
    // In turn: an unknown authority, a validity that has already ended, a common name that fits
    // beside an alternative name that does not, and the same for an IP address. The last two show
    // that the common name does not count when there are alternative names.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"authority":"stranger"})", "localhost"},
        {R"({"days":-1})", "localhost"},
        {R"({"commonName":"localhost","altNames":"DNS:elsewhere.test"})", "localhost"},
        {R"({"commonName":"127.0.0.1","altNames":"IP:127.0.0.2"})", "127.0.0.1"},
    };
    for (const auto& [certificate, server] : cases) {
        SCOPED_TRACE(certificate);
        Serve(certificate);
        profile.loginServerAddress = server;
        ExpectFailureBeforeAnyRequest();
    }
}

TEST_F(ServiceLogon, TrustsTheSystemsAuthoritiesOnlyWithoutACaFile) {
    Serve(R"({"authority":"stranger"})");
    // OpenSSL takes its default authorities from this variable. It holds for the whole process, so
    // it is unset again at the end.
    setenv("SSL_CERT_FILE", service->folder.File("stranger.pem").c_str(), 1);
    ExpectFailureBeforeAnyRequest();

    FcFileUtils::WriteToFile("cacert.pem", "no certificate");
    ExpectFailureBeforeAnyRequest();

    std::filesystem::remove("cacert.pem");
    // A link to nothing still counts as a CA file. A plain check for existence follows the link
    // and would report no file, which would let the system's authorities in.
    std::filesystem::create_symlink("missing", "cacert.pem");
    ExpectFailureBeforeAnyRequest();

    std::filesystem::remove("cacert.pem");
    // The same service and certificate now pass, so the failures above came from the CA file
    // alone.
    EXPECT_EQ(LogOn(), 130);
    unsetenv("SSL_CERT_FILE");
}

TEST_F(ServiceLogon, RefusesAServerTextThatWouldChangeTheUrl) {
    Serve();
    const std::string here = "localhost:" + service->Port();
    // Even the right host with the right port is refused, since the port has a profile field of
    // its own. The last text is merely too long.
    for (const std::string& server :
         {here + "/", here + "?", here + "#", here, std::string{"user@localhost"}, std::string{"local host"},
          std::string{"localhost\r\n"}, std::string(1020, 'a')}) {
        SCOPED_TRACE(server);
        // The log keeps the lines of the earlier rounds, so each round compares with the count
        // before it.
        const int refused = log.Count("no valid server address");
        profile.loginServerAddress = server;
        ExpectFailureBeforeAnyRequest();
        EXPECT_EQ(log.Count("no valid server address"), refused + 1);
    }
}

}  // namespace
