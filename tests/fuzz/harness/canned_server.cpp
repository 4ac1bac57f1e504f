/*
 * Serves a prepared answer to code that believes it is connecting to a network. A constructor
 * queues the answer in a socket pair and closes the sending side; the next connect() takes the
 * other end, and later ones are refused.
 */
#include "fuzz/harness/canned_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "foundation/check.h"

namespace {

int waitingClientEnd = -1;

}  // namespace

/// The program's own definition takes the place of the C library's, for every library that it loads.
extern "C" [[gnu::visibility("default")]] int connect(int descriptor, const sockaddr* /*address*/, socklen_t /*size*/) {
    if (waitingClientEnd < 0) {
        errno = ECONNREFUSED;
        return -1;
    }
    // Puts the prepared end in place of the caller's own socket, under the same descriptor number.
    dup2(waitingClientEnd, descriptor);
    return close(std::exchange(waitingClientEnd, -1));
}

CannedServer::CannedServer(ByteSpan answer) {
    Open(SOCK_STREAM);
    // Nobody reads yet, so a blocking send of a large answer would hang.
    send(serverEnd_, answer.data(), answer.size(), MSG_DONTWAIT);
    shutdown(serverEnd_, SHUT_WR);
}

CannedServer::CannedServer(std::span<const ByteVector> pieces) {
    // This type preserves the boundaries between the pieces.
    Open(SOCK_SEQPACKET);
    for (const auto& piece : pieces) send(serverEnd_, piece.data(), piece.size(), MSG_DONTWAIT);
    shutdown(serverEnd_, SHUT_WR);
}

CannedServer::~CannedServer() {
    close(serverEnd_);
    if (waitingClientEnd >= 0) close(std::exchange(waitingClientEnd, -1));
}

void CannedServer::Open(int type) {
    std::array<int, 2> ends{};
    FC_CHECK(socketpair(AF_UNIX, type, 0, ends.data()) == 0);
    serverEnd_ = ends[0];
    waitingClientEnd = ends[1];
}
