/*
 * Exercises the file, path, socket and thread helpers against the real system, using a temporary
 * directory and the loopback interface. Socket tests bind to port 0 and ask for the port that the
 * system chose, so they do not collide with other programs. Receiving returns the byte count, 0
 * for a time-out and -1 for an error, a closed connection or a stop request.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <thread>

#include "foundation/system/files.h"
#include "foundation/system/socket.h"
#include "foundation/system/thread.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

// In network byte order, as the socket calls expect it.
const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

void OpenOnLoopback(FCSock& socket, bool datagram) {
    // Listening must succeed for datagram sockets too. A failed assertion leaves only this helper,
    // and the calling test goes on.
    ASSERT_TRUE(socket.Open(datagram) && socket.Bind("127.0.0.1", 0) && socket.Listen());
}

TEST(Files, CopyNeverHarmsItsTarget) {
    using namespace FcFileUtils;
    const TempDir dir;
    const auto target = dir.File("target.txt");
    WriteToFile(target, std::string_view{"kept"});
    WriteToFile(dir.File("empty"), std::string_view{});
    CreateDirectory(dir.File("folder"));

    // The last source is the target under another spelling; a copy that opened the target for
    // writing first would empty it.
    for (const char* source : {"missing", "folder", "./target.txt"}) EXPECT_FALSE(CopyFile(dir.File(source), target));
    EXPECT_EQ(FileText(target), "kept");
    EXPECT_TRUE(CopyFile(target, dir.File("folder")));
    EXPECT_EQ(FileText(dir.File("folder/target.txt")), "kept");
    EXPECT_TRUE(CopyFile(dir.File("empty"), target) && FileText(target).empty());
    // Every write to this device fails for lack of space, so the error has to come back to the
    // caller.
    EXPECT_FALSE(WriteToFile("/dev/full", std::string_view{"x"}));

    EXPECT_EQ(UniqueNameAtPath(dir.Path(), "target.txt"), dir.File("target-1.txt"));
    EXPECT_EQ(UniqueNameAtPath(dir.Path(), "empty"), dir.File("empty-1"));
}

TEST(Files, Paths) {
    using namespace FcPathUtils;
    // Each row holds a path, its directory, its base name and its extension. Of "c.tar.gz" the
    // base name ends at the first dot and the extension starts at the last, so ".tar" is in
    // neither.
    const std::array<std::string, 4> cases[] = {{"a/b/c.tar.gz", "a/b", "c", ".gz"},
                                                {"a.b/c", "a.b", "c", ""},
                                                {"/.profile", "", "", ".profile"},
                                                {"c.txt", ".", "c", ".txt"}};
    for (const auto& row : cases) {
        EXPECT_EQ((std::array{row[0], GetFileDirectory(row[0]), GetFileBaseName(row[0]), GetFileExtension(row[0])}),
                  row);
    }
    // An empty first part stands for the current directory, and a slash that begins the second
    // part is not merged with the one added after "a".
    EXPECT_EQ(Join("a/", "b") + " " + Join("", "/b") + " " + Join("a", "/b"), "a/b ./b a//b");
}

bool IsClosedOnExec(const FCSock& socket) {
    return (fcntl(socket.GetDescriptor(), F_GETFD) & FD_CLOEXEC) != 0;
}

TEST(Socket, TcpRoundTripTimeOutAndClose) {
    LogCapture log{16};
    FCSock listener;
    FCSock client;
    FCSock server;
    OpenOnLoopback(listener, false);
    // The system completes the handshake for a listening socket by itself, so connecting before
    // accepting works on one thread.
    ASSERT_TRUE(client.Open(false) && client.Connect(kLoopback, listener.GetLocalPort(), 60s) &&
                server.Accept(listener));
    EXPECT_TRUE(log.Contains("ipv4 addr is 127.0.0.1 port: 0"));
    EXPECT_TRUE(IsClosedOnExec(listener) && IsClosedOnExec(client) && IsClosedOnExec(server));

    std::array<std::uint8_t, 4> buffer{};
    EXPECT_EQ(server.Recv(buffer, 5ms), 0);
    EXPECT_EQ(client.Send(AsBytes("ping")), 4);
    EXPECT_EQ(server.Recv(buffer, std::nullopt), 4);
    EXPECT_EQ(AsText(buffer), "ping");

    // Without the stop request this would wait for ever.
    std::jthread reader{
        [&](const std::stop_token& stop) { EXPECT_EQ(server.Recv(buffer, std::nullopt, nullptr, nullptr, stop), -1); }};
    reader.request_stop();
    reader.join();

    EXPECT_TRUE(client.Close());
    EXPECT_FALSE(client.Close());
    // The end of the stream gives -1, because 0 already means a time-out.
    EXPECT_EQ(server.Recv(buffer, 60s), -1);
    // Ends in an error, not in SIGPIPE.
    while (server.Send(buffer) > 0) std::this_thread::yield();
}

TEST(Socket, ConnectReportsARefusalAndATimeOut) {
    LogCapture log{2};
    FCSock listener;
    FCSock client;
    ASSERT_TRUE(listener.Open(false) && listener.Bind("127.0.0.1", 0) && client.Open(false));
    // A port that is bound but not listening refuses connections; 111 is ECONNREFUSED on Linux.
    EXPECT_FALSE(client.Connect(kLoopback, listener.GetLocalPort(), 60s));
    EXPECT_TRUE(log.Contains("Error in connection() 111 - "));

    // Once its backlog is full, a listener ignores further callers.
    ASSERT_TRUE(listener.Listen());
    // The array keeps the earlier connections open, so that they go on filling the backlog.
    std::array<FCSock, 8> callers;
    EXPECT_FALSE(std::ranges::all_of(callers, [&](FCSock& caller) {
        return caller.Open(false) && caller.Connect(kLoopback, listener.GetLocalPort(), 50ms);
    }));
    EXPECT_TRUE(log.Contains("Timeout or error() "));
}

TEST(Socket, UdpRoundTripWorksOnHighDescriptors) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Takes up the low descriptors so that the sockets get numbers above 1024, which select()
    // cannot handle. They stay open until the process ends.
    for (int descriptor = 0; descriptor < 1100;) ASSERT_GE(descriptor = open("/dev/null", O_RDONLY), 0);

    FCSock a;
    FCSock b;
    OpenOnLoopback(a, true);
    OpenOnLoopback(b, true);
    ASSERT_GT(b.GetDescriptor(), 1024);

    std::array<std::uint8_t, 16> buffer{};
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    EXPECT_EQ(b.Recv(buffer, 0ms), 0);
    // Connecting a datagram socket only sets its peer, so that Send needs no address.
    ASSERT_TRUE(a.Connect(kLoopback, b.GetLocalPort(), std::nullopt));
    a.Send(AsBytes("ping"));
    ASSERT_EQ(b.Recv(buffer, 60s, &address, &port), 4);
    // The port is received in network byte order and converted here, while the address is passed
    // on as it came.
    b.SendTo(AsBytes("pong!"), MakeIpv4Endpoint(address, ntohs(port)));
    EXPECT_EQ(a.Recv(buffer, 60s), 5);
}

TEST(Socket, AnswersForNamesAndInterfaces) {
    EXPECT_EQ(FCSock::GetIPByName("localhost"), "127.0.0.1");
    EXPECT_EQ(FCSock::GetIPByName("no..name"), "no..name");
    EXPECT_EQ(FCSock::GetIP("lo") + "/" + FCSock::GetNetMask("lo"), "127.0.0.1/255.0.0.0");
    EXPECT_EQ(FCSock::GetIP("missing0"), "");

    // A bind reads an interface's address once, where GetIP tries five times.
    LogCapture log{2};
    // The capture starts after the failing GetIP call above, whose own log line would spoil the
    // check below.
    FCSock socket;
    ASSERT_TRUE(socket.Open(true));
    EXPECT_FALSE(socket.Bind("missing0", 0));
    EXPECT_FALSE(log.Contains("FCSock::GetIP() failed"));
    EXPECT_TRUE(socket.Bind("lo", 0));
    EXPECT_EQ(FCSock::GetHwAddr("missing0"), "0:0:0:0:0:0");
}

TEST(Thread, IsJoinedOnce) {
    FCThread thread;
    int result = 0;
    ASSERT_TRUE(thread.New([&] { result = 1; }));
    // The second wait finds the thread already joined and still reports success. Joining also
    // makes the plain int readable without a lock.
    EXPECT_TRUE(thread.Wait() && thread.Wait());
    EXPECT_EQ(result, 1);
}

}  // namespace
