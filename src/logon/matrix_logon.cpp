#include "logon/matrix_logon.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "client/settings/client_config.h"
#include "client/task/client_task.h"
#include "foundation/clock.h"
#include "foundation/log.h"
#include "foundation/md5.h"
#include "foundation/system/socket.h"
#include "logon/matrix_messages.h"

// NOLINTNEXTLINE(bugprone-macro-parentheses): `text` is a chain of <<.
#define LOG_LOGIN(level, text) FC_LOG(level, "Collections", "[MLOGIN]" << text)

namespace {

using namespace std::chrono_literals;

constexpr auto kConnectTimeout = 15s;
constexpr auto kAnswerTimeout = 10s;
constexpr auto kPollInterval = 50ms;

/// The server's dotted address, or a text that is none.
std::string Resolve(const std::string& server, const std::stop_token& stop) {
    if (ParseIpv4(server)) return server;

    // A look-up cannot be interrupted, and with a dead name server it is long enough to hold up the exit. So it runs
    // on a thread that owns all it touches and can be left behind.
    std::packaged_task<std::string()> lookUp{[server] { return FCSock::GetIPByName(server, AF_INET); }};
    auto address = lookUp.get_future();
    std::jthread thread{std::move(lookUp)};
    while (address.wait_for(kPollInterval) != std::future_status::ready) {
        if (!stop.stop_requested()) continue;
        thread.detach();
        return {};
    }
    return address.get();
}

LoginRequest MakeRequest(const ConnectionProfile& profile) {
    IClientConfig& config = *IClientConfig::Instance();
    LoginRequest request;
    request.panelName = profile.userName.substr(0, kPanelNameSize);
    request.networkType = config.GetMeridaxConfig().GetNetworkType() & 3;
    request.configuredPanelType = config.GetPanelType();
    request.panelType = static_cast<std::uint16_t>(config.GetLoginSpecificPanelType());
    if (request.panelType == IClientConfig::kDefaultPanelType) {
        request.panelType = static_cast<std::uint16_t>(request.configuredPanelType);
    }
    if (profile.uniqueIdentifier.size() == std::tuple_size_v<LoginRequest::Identifier>) {
        std::ranges::copy(profile.uniqueIdentifier, request.uniqueIdentifier.emplace().begin());
    }
    LOG_LOGIN(8, " Use Panel type 0x" << std::hex << request.panelType);
    LOG_LOGIN(8, " Use Network type 0x" << std::hex << int{request.networkType});
    return request;
}

/// Reads at most `limit` bytes, until they make an answer or a refusal.
LoginResultCode ReceiveAnswer(FCSock& socket, std::size_t limit, bool requestHadIdentifier, LoginResponse& answer,
                              const std::stop_token& stop) {
    const auto deadline = SteadyClock::now() + kAnswerTimeout;
    ByteVector buffer(limit);
    std::size_t size = 0;
    while (SteadyClock::now() < deadline) {
        const MutableByteSpan room = MutableByteSpan{buffer}.subspan(size);
        const int count = socket.Recv(room, kPollInterval, nullptr, nullptr, stop);
        if (count < 0) break;
        if (count == 0) continue;
        for (const std::uint8_t byte : room.first(count)) FC_LOG(32, "Collections", "--> " << int{byte});
        size += count;

        if (buffer.front() == kLoginRefused) return LoginResultCode_MatrixRefused;
        if (const auto complete = NetBuffToLoginResponse(ByteSpan{buffer}.first(size), requestHadIdentifier)) {
            answer = *complete;
            return LoginResultCode_Passed;
        }
    }
    LOG_LOGIN(2, "WARNING: ioResult <= 0 ");
    return LoginResultCode_NoAnswer;
}

LoginResultCode Exchange(std::uint32_t address, std::uint16_t port, const LoginRequest& request, LoginResponse& answer,
                         const std::stop_token& stop) {
    FCSock socket;
    if (!socket.Open(false)) {
        LOG_LOGIN(2, "ERROR: tcpSock.Open() failed, ioResult:0");
        return LoginResultCode_SocketFailed;
    }
    if (!socket.Connect(address, port, kConnectTimeout, stop)) return LoginResultCode_ConnectFailed;

    const ByteVector block = LoginRequestToNetBuff(request);
    if (socket.Send(block) != static_cast<int>(block.size())) {
        LOG_LOGIN(2, "WARNING: ioResult != " << block.size());
        return LoginResultCode_SendFailed;
    }
    return ReceiveAnswer(socket, block.size(), request.uniqueIdentifier.has_value(), answer, stop);
}

LoginResultCode ResultOfFailureCode(std::uint16_t failureCode) {
    switch (failureCode) {
        case 2:
            return LoginResultCode_BadUserName;
        case 6:
            return LoginResultCode_MatrixFailure6;
        case 7:
            return LoginResultCode_MatrixFailure7;
        default:
            return LoginResultCode_MatrixRefused;
    }
}

/// A matrix that knows itself by another address than the one it was reached at lies behind an address translation,
/// where only the log-on server's address leads to it.
void ChooseMediaServer(IClientTask& task, const LoginResponse& answer, const std::string& server,
                       const std::string& serverIp) {
    if (ConvertIpV4AddressToStr(answer.loginServerIp) == serverIp || answer.mediaServerIp2 == kNoAddress) {
        LOG_LOGIN(16, "ProcessMeridaxLogin() Use Server # 1");
        task.SetMediaServerAddress(ConvertIpV4AddressToStr(answer.mediaServerIp));
        task.SetMediaServerPort(answer.mediaPort);
    } else {
        LOG_LOGIN(16, "ProcessMeridaxLogin() Use LoginServerAddress with PortNb # 2");
        task.SetMediaServerAddress(server);
        task.SetMediaServerPort(answer.mediaPort2);
    }
}

}  // namespace

LoginResultCode ProcessMeridaxLogin(IClientTask& task, const ConnectionProfile& profile, const std::stop_token& stop) {
    const std::string serverIp = Resolve(profile.loginServerAddress, stop);
    LOG_LOGIN(8, " Server Name: " << profile.loginServerAddress << " ServerIP: " << serverIp);
    const auto address = ParseIpv4(serverIp);
    if (!address) return LoginResultCode_ConnectFailed;

    const LoginRequest request = MakeRequest(profile);
    LoginResponse answer;
    const LoginResultCode result = Exchange(*address, profile.loginServerPort, request, answer, stop);
    if (result == LoginResultCode_MatrixRefused) {
        LOG_LOGIN(2, "WARNING: RequestAuthorization() - CPU denied user=" << profile.userName);
    }
    if (result != LoginResultCode_Passed) return result;
    if (answer.FailureCode != 0) return ResultOfFailureCode(answer.FailureCode);

    ChooseMediaServer(task, answer, profile.loginServerAddress, serverIp);
    const std::string& name = request.uniqueIdentifier ? answer.ConnectUsername : request.panelName;
    task.SetInitialHexKey(FcMd5::CalcMD5AsHexStr(profile.password.c_str(), name.c_str(), false));
    LOG_LOGIN(16, "LoginThread Returning: AUTH_MDX_PASSED, inform CORE");
    return LoginResultCode_Passed;
}
