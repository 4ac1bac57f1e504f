#include "logon/matrix_messages.h"

#include <algorithm>

#include "foundation/log.h"

namespace {

enum MessageType : std::uint8_t {
    kRequestWithoutIdentifier = 11,
    kAnswerV009 = 24,
    kRequestV009 = 25,
    kAnswerV101 = 26,
    kRequestV101 = 27,
};

/// The one panel type that logs on with version 0.09.
constexpr int kV009PanelType = 0x8300;

/// An answer of no known type that declares less than this is of version 0.08.
constexpr std::uint8_t kShortestV101Length = 53;

constexpr std::size_t kRequestSize = 56;
constexpr std::size_t kTrailerSize = 2;
constexpr std::uint8_t kAfterNetworkType = 4;  // The matrix expects this value.

MessageType TypeOf(const LoginRequest& request) {
    if (!request.uniqueIdentifier) return kRequestWithoutIdentifier;
    return request.configuredPanelType == kV009PanelType ? kRequestV009 : kRequestV101;
}

void ReadServer(ByteReader& in, Ipv4Bytes& address, std::uint16_t& port) {
    std::ranges::copy(in.Bytes(address.size()), address.begin());
    port = in.U16Be();
}

void LogVersion(std::uint8_t type, bool isV008) {
    if (type == kAnswerV009 || type == kAnswerV101 || isV008) {
        FC_LOG(1, "Collections",
               "[MLOGIN] Login Protocol " << (isV008                ? "0.08"
                                              : type == kAnswerV009 ? "0.09"
                                                                    : "1.01"));
    } else {
        FC_LOG(2, "Collections", "[MLOGIN] Login Protocol UNKNOWN assuming 1.01");
    }
}

}  // namespace

ByteVector LoginRequestToNetBuff(const LoginRequest& request) {
    const ByteSpan identifier = request.uniqueIdentifier ? ByteSpan{*request.uniqueIdentifier} : ByteSpan{};
    ByteVector block;
    auto out = ByteWriter::Appending(block);
    out.U8(TypeOf(request)).U8(static_cast<std::uint8_t>(kRequestSize + identifier.size() - 1));
    out.Text(request.panelName, kPanelNameSize).Zeros(28);
    out.U8(static_cast<std::uint8_t>(request.networkType << 1)).U8(kAfterNetworkType).Zeros(4);
    out.U16Be(request.panelType).Zeros(8);
    out.Bytes(identifier).Zeros(kTrailerSize);
    return block;
}

std::optional<LoginResponse> NetBuffToLoginResponse(ByteSpan received, bool requestHadIdentifier) {
    ByteReader in{received};
    LoginResponse answer;
    const std::uint8_t type = in.U8();
    answer.messageLength = in.U8();
    const bool isV008 = type != kAnswerV009 && type != kAnswerV101 && answer.messageLength < kShortestV101Length;

    if (!isV008) ReadServer(in, answer.loginServerIp, answer.loginPort);
    ReadServer(in, answer.mediaServerIp, answer.mediaPort);
    ReadServer(in, answer.mediaServerIp2, answer.mediaPort2);
    if (requestHadIdentifier) {
        answer.FailureCode = in.U16Be();
        if (answer.FailureCode == 0) answer.ConnectUsername = in.Text(kPanelNameSize);
    }
    if (!in.Ok()) return std::nullopt;

    LogVersion(type, isV008);
    return answer;
}

std::string ConvertIpV4AddressToStr(const Ipv4Bytes& address) {
    std::string text;
    for (const std::uint8_t byte : address) text += (text.empty() ? "" : ".") + std::to_string(byte);
    return text;
}
