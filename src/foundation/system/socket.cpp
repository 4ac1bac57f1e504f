/*
 * Wraps one socket, and beside it resolves names and converts IPv4 text. Callers speak IPv4:
 * InOwnFamily() turns an address into the socket's own family on the way out, and AsIpv4() turns
 * it back on the way in. Open() or Attach() supplies the descriptor, and Close(), which Open() and
 * the destructor also run, ends it. Connect() and Recv() wait through Poll(), which cuts a wait
 * into slices so that a stop request is noticed. Connect() also stores the peer to which Send()
 * addresses datagrams.
 */
#include "foundation/system/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

#include "foundation/log.h"

using namespace std::chrono_literals;

namespace {

/// Where an IPv4 address lies in its IPv6 form, ::ffff:a.b.c.d.
constexpr std::size_t kMappedIpv4Offset = 12;

/// poll() for one descriptor: the events that came, 0 on a time-out, -1 and errno on an error or a stop request.
int Poll(int descriptor, short events, FCSock::Timeout timeout, const std::stop_token& stop) {
    // A stop token cannot interrupt poll(), so with one the wait wakes every 20 ms to look at it.
    // Without one, an hour is merely a slice that fits poll()'s int.
    const auto slice = stop.stop_possible() ? 20ms : std::chrono::milliseconds{1h};
    const auto start = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
        const auto waited = std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const auto left = timeout ? *timeout - waited : std::chrono::milliseconds::max();
        pollfd entry{descriptor, events, 0};
        // With 50 ms and a token the slices are 20, 20 and about 10 ms. A remainder below zero is
        // clamped to 0, which still checks the descriptor once instead of waiting without limit.
        const int ready = poll(&entry, 1, static_cast<int>(std::clamp(left, 0ms, slice).count()));
        if (ready > 0) return entry.revents;
        if (ready < 0 && errno != EINTR) return -1;
        // An empty slice is a time-out just when the remainder fitted into it; otherwise, as after
        // EINTR, the loop works out what is left and goes on.
        if (ready == 0 && left <= slice) return 0;
    }
    errno = ECANCELED;
    return -1;
}

bool SetBlocking(int descriptor, bool blocking) {
    const int flags = fcntl(descriptor, F_GETFL);
    return flags >= 0 && fcntl(descriptor, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

sockaddr_in AsIpv4(const USockStorage& address) {
    if (address.any.sa_family == AF_INET) return address.v4;
    std::uint32_t mapped = 0;
    if (IN6_IS_ADDR_V4MAPPED(&address.v6.sin6_addr)) {
        std::memcpy(&mapped, &address.v6.sin6_addr.s6_addr[kMappedIpv4Offset], sizeof mapped);
    }
    return MakeIpv4Endpoint(mapped, ntohs(address.v6.sin6_port));
}

/// Stores the first address of a name. 0, or the resolver's error.
int Resolve(const std::string& name, int family, int flags, USockStorage& out) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = flags;
    addrinfo* results = nullptr;
    if (const int error = getaddrinfo(name.c_str(), nullptr, &hints, &results)) return error;
    std::memcpy(&out, results->ai_addr, std::min<std::size_t>(results->ai_addrlen, sizeof out));
    freeaddrinfo(results);
    return 0;
}

std::string DescribeError(int error) {
    return std::to_string(error) + " - " + std::generic_category().message(error);
}

}  // namespace

std::optional<std::uint32_t> ParseIpv4(const std::string& text) {
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
    return address.s_addr;
}

std::string Ipv4ToString(std::uint32_t address) {
    std::array<char, INET_ADDRSTRLEN> text{};
    inet_ntop(AF_INET, &address, text.data(), text.size());
    return text.data();
}

sockaddr_in MakeIpv4Endpoint(std::uint32_t address, std::uint16_t port) {
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_addr.s_addr = address;
    endpoint.sin_port = htons(port);
    return endpoint;
}

FCSock::~FCSock() {
    Close();
}

bool FCSock::Open(bool datagram) {
    Close();
    // The family is chosen anew at each opening: IPv6 needs no usable IPv4 address and at least
    // one IPv6 address. InOwnFamily() and AddressLength() follow this flag afterwards.
    ipv6_ = getInterfacesNb(AF_INET) == 0 && getInterfacesNb(AF_INET6) > 0;
    type_ = datagram ? SOCK_DGRAM : SOCK_STREAM;
    // A program that the host starts must not inherit our sockets, not even one that it starts from another thread
    // while this one is being made: hence the flag in the same call.
    descriptor_ = socket(ipv6_ ? AF_INET6 : AF_INET, type_ | SOCK_CLOEXEC, 0);
    if (descriptor_ >= 0 && ipv6_) {
        const int off = 0;
        setsockopt(descriptor_, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    }
    return descriptor_ >= 0;
}

bool FCSock::Attach(int descriptor) {
    if (descriptor_ >= 0) return false;
    descriptor_ = descriptor;
    type_ = SOCK_STREAM;
    return true;
}

bool FCSock::Close() {
    if (descriptor_ < 0) return false;
    // The descriptor is gone even when close() reports an error, and its number may be someone else's at once.
    const bool closed = close(descriptor_) == 0;
    descriptor_ = -1;
    return closed;
}

std::uint16_t FCSock::GetLocalPort() const {
    USockStorage local{};
    socklen_t length = sizeof local;
    return getsockname(descriptor_, &local.any, &length) == 0 ? ntohs(AsIpv4(local).sin_port) : 0;
}

USockStorage FCSock::InOwnFamily(const sockaddr_in& address) const {
    USockStorage result{};
    if (!ipv6_) {
        result.v4 = address;
        return result;
    }
    result.v6.sin6_family = AF_INET6;
    result.v6.sin6_port = address.sin_port;
    if (address.sin_addr.s_addr != htonl(INADDR_ANY)) {
        std::memset(&result.v6.sin6_addr.s6_addr[kMappedIpv4Offset - 2], 0xFF, 2);
        std::memcpy(&result.v6.sin6_addr.s6_addr[kMappedIpv4Offset], &address.sin_addr, sizeof address.sin_addr);
    }
    return result;
}

bool FCSock::Connect(std::uint32_t address, std::uint16_t port, Timeout timeout, const std::stop_token& stop) {
    peer_ = InOwnFamily(MakeIpv4Endpoint(address, port));
    // On a network with IPv6 alone, the resolver may know a translator's address for the peer. The look-up of dotted
    // text asks no name server.
    if (USockStorage translated{};
        getAddressInfoString(Ipv4ToString(address), &translated) && ipv6_ && translated.any.sa_family == AF_INET6) {
        // Just the address is replaced: the look-up named no service, so the port set above has to
        // stay.
        peer_.v6.sin6_addr = translated.v6.sin6_addr;
    }
    if (type_ == SOCK_DGRAM) return true;

    // Non-blocking, connect() returns at once with EINPROGRESS and the waiting moves to Poll(),
    // where the time-out and the stop token count. Success restores blocking mode; after a failure
    // the socket stays open and non-blocking.
    if (!SetNonBlocking()) return false;
    const bool connected = connect(descriptor_, &peer_.any, AddressLength()) == 0 ||
                           (errno == EINPROGRESS && AwaitConnection(timeout, stop));
    return connected && SetBlocking(descriptor_, true);
}

bool FCSock::AwaitConnection(Timeout timeout, const std::stop_token& stop) const {
    if (const int events = Poll(descriptor_, POLLOUT, timeout, stop); events <= 0) {
        const int reason = events == 0 ? ETIMEDOUT : errno;
        FC_LOG(2, "General", "Timeout or error() " << DescribeError(reason));
        return false;
    }
    // Writable means that the attempt has ended, not that it succeeded: a refused connection gets
    // here too, and SO_ERROR holds the outcome.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0 && timeout) FC_LOG(2, "General", "Error in connection() " << DescribeError(error));
    return error == 0;
}

// Tries the text as dotted digits first and as an interface's name second. A null or empty address
// keeps the initial value and so does not reach the look-up by name.
bool FCSock::Bind(const char* address, unsigned port) {
    std::optional<std::uint32_t> ip = htonl(INADDR_ANY);
    if (address && *address) ip = ParseIpv4(address);
    // An interface's address is read once: a bind is not worth waiting for.
    if (!ip) ip = ParseIpv4(ReadIP(address, 1));
    if (!ip) return false;
    const auto local = InOwnFamily(MakeIpv4Endpoint(*ip, static_cast<std::uint16_t>(port)));
    return bind(descriptor_, &local.any, AddressLength()) == 0;
}

bool FCSock::Listen(unsigned port) {
    return Bind(nullptr, port) && Listen();
}

bool FCSock::Listen() {
    return type_ == SOCK_DGRAM || listen(descriptor_, 1) == 0;
}

// Waits in the system call, without a time-out, unless the listener has been made non-blocking. An
// accepted socket does not inherit close-on-exec, so it is asked for again.
int FCSock::Accept() {
    return type_ == SOCK_STREAM ? accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC) : -1;
}

bool FCSock::Accept(FCSock& listener) {
    const int accepted = listener.Accept();
    if (accepted < 0) return false;
    if (Attach(accepted)) return true;
    // Attach() refused because this object has a socket, so nobody else would close the new one.
    close(accepted);
    return false;
}

bool FCSock::SetNonBlocking() {
    return SetNonBlocking(descriptor_);
}

bool FCSock::SetNonBlocking(int descriptor) {
    return SetBlocking(descriptor, false);
}

bool FCSock::SetReuse(bool on) {
    const int value = on;
    return setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) == 0;
}

int FCSock::Send(ByteSpan data) {
    // A peer that has gone must not raise SIGPIPE in the host.
    if (type_ == SOCK_STREAM) return static_cast<int>(send(descriptor_, data.data(), data.size(), MSG_NOSIGNAL));
    return static_cast<int>(sendto(descriptor_, data.data(), data.size(), 0, &peer_.any, AddressLength()));
}

int FCSock::Recv(MutableByteSpan buffer, Timeout timeout, std::uint32_t* sourceAddress, std::uint16_t* sourcePort,
                 const std::stop_token& stop) {
    // poll() skips a negative descriptor and would sit out the whole time-out, so a missing socket
    // is reported as POLLNVAL without a wait.
    const int events = descriptor_ < 0 ? POLLNVAL : Poll(descriptor_, POLLIN | POLLPRI, timeout, stop);
    if (events == 0) return 0;
    if (events < 0 && stop.stop_requested()) return -1;
    if (events < 0 || (events & (POLLNVAL | POLLPRI)) != 0) {
        std::cout << (events > 0 && (events & POLLPRI) != 0 ? "socket error" : "select error") << std::endl;
        return -1;
    }

    sockaddr_in source{};
    const int count = RecvFrom(buffer, source);
    // A count of 0, such as a stream's end, becomes -1, because 0 tells the caller of a time-out.
    if (count <= 0) return -1;
    if (type_ == SOCK_DGRAM && sourceAddress) *sourceAddress = source.sin_addr.s_addr;
    if (type_ == SOCK_DGRAM && sourcePort) *sourcePort = source.sin_port;
    return count;
}

// Converts into a local and leaves the members unchanged, the stored peer included, so that other
// threads may send at the same time.
int FCSock::SendTo(ByteSpan data, const sockaddr_in& peer) const {
    const auto destination = InOwnFamily(peer);
    return static_cast<int>(sendto(descriptor_, data.data(), data.size(), 0, &destination.any, AddressLength()));
}

int FCSock::RecvFrom(MutableByteSpan buffer, sockaddr_in& source) const {
    USockStorage from{};
    socklen_t length = sizeof from;
    // MSG_DONTWAIT holds even on a blocking socket: a datagram that poll() announced may be gone
    // by now, and then this fails instead of waiting.
    const auto count = recvfrom(descriptor_, buffer.data(), buffer.size(), MSG_DONTWAIT, &from.any, &length);
    if (count >= 0) source = AsIpv4(from);
    return static_cast<int>(count);
}

bool FCSock::getAddressInfoString(const std::string& address, USockStorage* out) {
    if (const int error = Resolve(address, AF_UNSPEC, AI_ADDRCONFIG | AI_V4MAPPED, *out)) {
        FC_LOG(16, "General", "FCSock:getAddressInfo: " << gai_strerror(error));
        return false;
    }
    if (out->any.sa_family != AF_INET) return out->any.sa_family == AF_INET6;
    FC_LOG(16, "General",
           "ipv4 addr is " << Ipv4ToString(out->v4.sin_addr.s_addr) << " port: " << ntohs(out->v4.sin_port));
    return true;
}

std::string FCSock::GetIPByName(const std::string& host, int family) {
    // A family other than AF_INET is not looked up and gets `host` back.
    if (USockStorage found{}; family == AF_INET && Resolve(host, AF_INET, 0, found) == 0) {
        return Ipv4ToString(found.v4.sin_addr.s_addr);
    }
    FC_LOG(2, "General", "FCSock::GetIPByName() Host name not found !");
    return host;
}
