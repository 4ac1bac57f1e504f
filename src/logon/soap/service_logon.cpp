#include "logon/soap/service_logon.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "client/task/client_task.h"
#include "foundation/log.h"
#include "foundation/md5.h"
#include "foundation/system/socket.h"
#include "logon/soap/service_client.h"

namespace {

constexpr const char* kCaFile = "cacert.pem";
constexpr const char* kPasswordSalt = "7qtbdelwr";  // The service's own; no secret.
constexpr const char* kUnknownAddress = "Unknown Address";

enum class Kind { User, Channel };

/// Whether `server`, pasted into a URL, stays its host and nothing else. Colons belong only in "[IPv6 address]".
bool IsPlainHost(std::string_view server) {
    const bool bracketed = server.starts_with('[') && server.ends_with(']');
    const std::string_view host = bracketed ? server.substr(1, server.size() - 2) : server;
    const auto isBlankOrControl = [](unsigned char c) { return c <= ' ' || c == 0x7F; };
    return host.find_first_of(bracketed ? "/@?#[]" : "/@?#[]:") == std::string_view::npos &&
           std::ranges::none_of(host, isBlankOrControl);
}

std::optional<std::string> FindCaFile() {
    // One that is there but cannot be read must fail the log-on, not widen the trust to the system's authorities.
    struct stat entry {};
    return lstat(kCaFile, &entry) == 0 ? std::optional<std::string>{kCaFile} : std::nullopt;
}

std::unique_ptr<CIvapiC> SetupTrlp(const ConnectionProfile& profile, const std::stop_token& stop) {
    const auto caFile = FindCaFile();
    FC_LOG(8, "Collections", "SetupTrlp() cacertPath = '" << caFile.value_or("NULL") << "'");
    FC_LOG(8, "Collections", "SetupTrlp() m_nServerPort:" << profile.loginServerPort);

    // Without an endpoint the client fails every call.
    std::string endpoint;
    if (IsPlainHost(profile.loginServerAddress)) {
        endpoint = "https://" + profile.loginServerAddress + ":" + std::to_string(profile.loginServerPort);
    }
    FC_LOG(8, "Collections", "SetupTrlp() remote TRLPL server at address('" << endpoint << "')");
    auto client = std::make_unique<CIvapiC>(endpoint, caFile, stop);
    FC_LOG(16, "Collections", "SetupTrlp() leaving");
    return client;
}

void ReleaseTrlp(std::unique_ptr<CIvapiC> client) {
    client.reset();
    FC_LOG(16, "Collections", "ReleaseTrlp() done");
}

/// The address of the interface through which the server is reached, found by connecting to it and sending nothing.
std::string LocalAddress(Kind kind, const ConnectionProfile& profile, const std::stop_token& stop) {
    const auto server = ParseIpv4(profile.loginServerAddress);
    if (!server) return kUnknownAddress;

    FCSock socket;
    const bool opened = socket.Open(false);
    if (!opened || !socket.Connect(*server, profile.loginServerPort, std::nullopt, stop)) {
        if (kind == Kind::Channel) {
            FC_LOG(2, "Collections", "ProcessChannelLogin: Error in Sock." << (opened ? "Connect" : "Open"));
        }
        return kUnknownAddress;
    }
    USockStorage local{};
    socklen_t size = sizeof local;
    if (getsockname(socket.GetDescriptor(), &local.any, &size) != 0) return kUnknownAddress;
    std::uint32_t address = local.v4.sin_addr.s_addr;
    // An IPv6 socket holds an IPv4 address in its last four bytes.
    if (socket.IsIpv6()) std::memcpy(&address, std::end(local.v6.sin6_addr.s6_addr) - sizeof address, sizeof address);
    return Ipv4ToString(address);
}

LoginResultCode Accept(IClientTask& task, const AuthResponse& answer) {
    const auto shown = [](const std::optional<std::string>& text) { return text.value_or("NULL"); };
    if (const std::string status = answer.status.value_or(""); status.empty() || status.starts_with("KO")) {
        FC_LOG(8, "Collections",
               "LoginThreadProcessing() Authentication Denial, statusLength=" << status.size()
                                                                              << ", status=" << shown(answer.status));
        return LoginResultCode_Denied;
    }

    task.SetUserId(static_cast<std::uint32_t>(answer.id));
    task.SetInitialHexKey(answer.routerInitialKey.value_or(""));
    FC_LOG(8, "Collections",
           "LoginThreadProcessing() ----- Response ----------------- "
               << "\nstatus=" << shown(answer.status) << "\nid=" << answer.id
               << "\nversionStatus=" << shown(answer.versionStatus) << "\nversionName=" << shown(answer.versionName)
               << "\nversionUrl=" << shown(answer.versionUrl) << "\naddressStatus=" << shown(answer.addressStatus)
               << "\nrouterIvpAddress=" << shown(answer.routerIvpAddress));
    return LoginResultCode_Passed;
}

LoginResultCode LogOn(Kind kind, IClientTask& task, const ConnectionProfile& profile, const std::string& versionText,
                      const std::stop_token& stop) {
    const bool isUser = kind == Kind::User;
    auto client = SetupTrlp(profile, stop);
    const AuthRequest request{
        .username = profile.userName,
        .hexPaSsmd5Pswd =
            isUser ? FcMd5::CalcMD5AsHexStr(profile.password.c_str(), kPasswordSalt, false) : profile.password,
        .version = versionText,
        .ipAddress = LocalAddress(kind, profile, stop),
        .srcCallId = profile.srcCallNumber,
    };
    if (stop.stop_requested()) return LoginResultCode_RequestFailed;

    FC_LOG(8, "Collections",
           "LoginThreadProcessing() sending TRLP-L (soap) request to authenticate "
               << (isUser ? "user" : "channel") << ", callNo=" << request.srcCallId << " userName=" << request.username
               << " versionString=" << request.version << " localAddress=" << request.ipAddress);
    AuthResponse answer;
    const int result =
        isUser ? client->AuthenticateSoftsetUser(request, answer) : client->AuthenticateChannel(request, answer);
    ReleaseTrlp(std::move(client));
    if (result == 0) return Accept(task, answer);
    if (CIvapiC::IsEmptyAnswer(result)) return Accept(task, AuthResponse{});

    FC_LOG(8, "Collections",
           "LoginThreadProcessing() FAILED to authenticate with TRLP-L server (QVM), Result=" << result);
    return LoginResultCode_RequestFailed;
}

}  // namespace

LoginResultCode ProcessUserLogin(IClientTask& task, const ConnectionProfile& profile, const std::string& versionText,
                                 const std::stop_token& stop) {
    return LogOn(Kind::User, task, profile, versionText, stop);
}

LoginResultCode ProcessChannelLogin(IClientTask& task, const ConnectionProfile& profile, const std::string& versionText,
                                    const std::stop_token& stop) {
    return LogOn(Kind::Channel, task, profile, versionText, stop);
}
