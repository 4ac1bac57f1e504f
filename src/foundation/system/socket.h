#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "foundation/bytes.h"

/// An IPv4 or IPv6 address with its port.
union USockStorage {
    sockaddr_in6 v6;
    sockaddr_in v4;
    sockaddr any;
};

/// One stream or datagram socket, closed when it goes, and queries of the host's interfaces. Nothing throws.
///
/// A 32-bit address is IPv4 in network byte order; a port is in host byte order unless said otherwise.
/// One thread at a time, but for SendTo(), RecvFrom() and the static functions.
class FCSock {
public:
    using MacAddress_t = std::array<std::uint8_t, 6>;
    /// In real time. No value: wait without limit.
    using Timeout = std::optional<std::chrono::milliseconds>;

    FCSock() = default;
    FCSock(const FCSock&) = delete;
    FCSock& operator=(const FCSock&) = delete;
    ~FCSock();

    /// IPv4, unless IPv6 is the only way off this host. IPv4 peers stay reachable either way.
    bool Open(bool datagram);
    /// Adopts a connected stream socket. False when this object has a socket already.
    bool Attach(int descriptor);
    bool Close();

    /// -1 when there is no socket.
    int GetDescriptor() const { return descriptor_; }
    bool IsIpv6() const { return ipv6_; }
    /// The bound port, or 0.
    std::uint16_t GetLocalPort() const;

    /// Connects a stream; a datagram socket only remembers its peer. A stop request fails it within 20 ms.
    bool Connect(std::uint32_t address, std::uint16_t port, Timeout timeout, const std::stop_token& stop = {});

    /// `address` is dotted text, an interface's name, or null or empty for every address.
    bool Bind(const char* address, unsigned port);
    /// Binds `port` on every address, then as Listen().
    bool Listen(unsigned port);
    /// A stream socket starts listening; a datagram socket has nothing to do.
    bool Listen();
    /// The descriptor of the next connection, or -1.
    int Accept();
    /// Takes the next connection of `listener` as this object's socket.
    bool Accept(FCSock& listener);

    bool SetNonBlocking();
    static bool SetNonBlocking(int descriptor);
    bool SetReuse(bool on);

    /// The number of bytes sent, or -1.
    int Send(ByteSpan data);

    /// Waits, then receives: the number of bytes, 0 on a time-out, -1 on an error, a closed stream or a stop request.
    /// A datagram's source is stored with both address and port in network byte order.
    int Recv(MutableByteSpan buffer, Timeout timeout, std::uint32_t* sourceAddress = nullptr,
             std::uint16_t* sourcePort = nullptr, const std::stop_token& stop = {});

    /// One datagram to an IPv4 peer, whatever the socket's family. The number of bytes sent, or -1 and errno.
    int SendTo(ByteSpan data, const sockaddr_in& peer) const;
    /// One datagram, without waiting: its length, or -1 and errno. A source that is not IPv4 reads as 0.0.0.0.
    int RecvFrom(MutableByteSpan buffer, sockaddr_in& source) const;

    /// The number of usable addresses of a family: not loopback, not link-local.
    static unsigned getInterfacesNb(int family);
    static bool getAddressInfoString(const std::string& address, USockStorage* out);
    /// The host's first IPv4 address as dotted text, or `host` itself when it does not resolve.
    static std::string GetIPByName(const std::string& host, int family = AF_INET);

    /// Dotted text, or empty when five reads 1 ms apart have failed.
    static std::string GetIP(const std::string& interface, int family = AF_INET);
    static std::string GetNetMask(const std::string& interface);
    static void SetIP(const std::string& interface, const std::string& netmask, const std::string& address);
    static void SetNetMask(const std::string& interface, const std::string& netmask);
    static std::string GetDefaultGW() { return {}; }
    static void SetDefaultGW(const std::string& /*gateway*/) {}

    /// Zeros for an unknown interface. 0, or -1 when the system cannot be asked.
    static int GetHwAddr(const std::string& interface, MacAddress_t* out);
    static std::string GetHwAddr(const std::string& interface);

private:
    /// The interface's IPv4 address as dotted text, or empty when `attempts` reads 1 ms apart have failed.
    static std::string ReadIP(const std::string& interface, int attempts);

    USockStorage InOwnFamily(const sockaddr_in& address) const;
    socklen_t AddressLength() const { return ipv6_ ? sizeof(sockaddr_in6) : sizeof(sockaddr_in); }
    bool AwaitConnection(Timeout timeout, const std::stop_token& stop) const;

    int type_ = -1;
    int descriptor_ = -1;
    bool ipv6_ = false;
    USockStorage peer_{};
};

/// An IPv4 address in network byte order, from and to dotted text.
std::optional<std::uint32_t> ParseIpv4(const std::string& text);
std::string Ipv4ToString(std::uint32_t address);

sockaddr_in MakeIpv4Endpoint(std::uint32_t address, std::uint16_t port);
