// FCSock's queries of the network interfaces, which every system answers in a way of its own.

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/system/socket.h"

namespace {

/// Visits the addresses of one family.
void ForEachAddress(int family, const std::function<void(std::string_view interface, const sockaddr*)>& visit) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return;
    for (const auto* entry = list; entry; entry = entry->ifa_next) {
        if (entry->ifa_addr && entry->ifa_addr->sa_family == family) visit(entry->ifa_name, entry->ifa_addr);
    }
    freeifaddrs(list);
}

std::string AddressText(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        return Ipv4ToString(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
    }
    std::array<char, INET6_ADDRSTRLEN> text{};
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text.data(), text.size());
    return text.data();
}

/// The control requests for one interface.
class Interface {
public:
    explicit Interface(const std::string& name) { name.copy(request_.ifr_name, IFNAMSIZ - 1); }
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;
    ~Interface() {
        if (IsOpen()) close(descriptor_);
    }

    bool IsOpen() const { return descriptor_ >= 0; }

    /// Empty on failure.
    std::string ReadAddress(unsigned long command) {
        if (ioctl(descriptor_, command, &request_) != 0) return {};
        sockaddr_in address{};
        std::memcpy(&address, &request_.ifr_addr, sizeof address);
        return Ipv4ToString(address.sin_addr.s_addr);
    }

    void WriteAddress(unsigned long command, const std::string& text) {
        const auto ip = ParseIpv4(text);
        if (!ip) return;
        const auto address = MakeIpv4Endpoint(*ip, 0);
        std::memcpy(&request_.ifr_addr, &address, sizeof address);
        ioctl(descriptor_, command, &request_);
    }

    void BringUp() {
        if (ioctl(descriptor_, SIOCGIFFLAGS, &request_) != 0) return;
        request_.ifr_flags |= IFF_UP;
        ioctl(descriptor_, SIOCSIFFLAGS, &request_);
    }

private:
    int descriptor_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request_{};
};

}  // namespace

unsigned FCSock::getInterfacesNb(int family) {
    unsigned count = 0;
    for (const int visited : {AF_INET, AF_INET6}) {
        ForEachAddress(visited, [&](std::string_view interface, const sockaddr* address) {
            const auto text = AddressText(address);
            if (interface.starts_with("lo") || text.starts_with("169.254.") || text.starts_with("fe80:")) return;
            FC_LOG(16, "General", "'" << interface << "': " << text);
            // 192.0.0.1 is what a network with IPv6 alone gives its translator.
            if ((visited == AF_INET) == (family == AF_INET) && text != "192.0.0.1") ++count;
        });
    }
    return count;
}

std::string FCSock::ReadIP(const std::string& interface, int attempts) {
    Interface control{interface};
    if (!control.IsOpen()) return {};
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds{1});
        if (auto address = control.ReadAddress(SIOCGIFADDR); !address.empty()) return address;
    }
    return {};
}

std::string FCSock::GetIP(const std::string& interface, int /*family*/) {
    constexpr int kAttempts = 5;
    auto address = ReadIP(interface, kAttempts);
    if (address.empty()) FC_LOG(2, "General", "FCSock::GetIP() failed after 5 attempts");
    return address;
}

std::string FCSock::GetNetMask(const std::string& interface) {
    return Interface{interface}.ReadAddress(SIOCGIFNETMASK);
}

void FCSock::SetIP(const std::string& interface, const std::string& netmask, const std::string& address) {
    if (address.empty()) return;
    Interface control{interface};
    control.WriteAddress(SIOCSIFADDR, address);
    control.WriteAddress(SIOCSIFNETMASK, netmask);
    control.BringUp();
}

void FCSock::SetNetMask(const std::string& interface, const std::string& netmask) {
    if (netmask.empty()) return;
    Interface control{interface};
    control.WriteAddress(SIOCSIFNETMASK, netmask);
    control.BringUp();
}

int FCSock::GetHwAddr(const std::string& interface, MacAddress_t* out) {
    out->fill(0);
    if (!Interface{interface}.IsOpen()) return -1;
    ForEachAddress(AF_PACKET, [&](std::string_view name, const sockaddr* address) {
        if (name == interface) {
            std::memcpy(out->data(), reinterpret_cast<const sockaddr_ll*>(address)->sll_addr, out->size());
        }
    });
    return 0;
}

std::string FCSock::GetHwAddr(const std::string& interface) {
    MacAddress_t address{};
    GetHwAddr(interface, &address);
    std::string text;
    for (const auto byte : address) text += (text.empty() ? "" : ":") + UnsignedToString(byte, 16);
    return text;
}
