// The settings of the section [Sip] that follow a rule.

#include "client/settings/client_config.h"
#include "foundation/strings.h"

namespace {

constexpr Setting<int> kNetworkMode{"Sip", "networkmode", 0};
constexpr Setting<unsigned> kMinJitterBuffer{"Sip", "minjitterbuffer", 0};
constexpr Setting<unsigned> kMaxJitterBuffer{"Sip", "maxjitterbuffer", 0};
constexpr Setting<std::string> kCodecsEnabled{"Sip", "codecsenabled", "pcma;pcmu;g722;speex/16000;speex/8000"};
constexpr Setting<std::string> kCodecsDisabled{"Sip", "codecsdisabled", "gsm;ilbc;L16"};

// For network mode 0. Each further mode adds as much again.
constexpr unsigned kMinJitterBufferStepInMs = 20;
constexpr unsigned kMaxJitterBufferStepInMs = 200;

std::string DirectionKey(int channel) {
    return "direction." + std::to_string(channel);
}

int ZeroOneOrTwo(int value) {
    return value == 0 || value == 1 ? value : 2;
}

std::vector<std::string> CodecList(const std::string& text) {
    return text.empty() ? std::vector<std::string>{} : TokeniseStr(text, ";");
}

}  // namespace

int IClientConfig::GetSipChannelDirection(int channel) const {
    return ZeroOneOrTwo(Read(Setting<int>{"Sip", DirectionKey(channel), 3}));
}

int IClientConfig::GetSipChannelFullDuplexMode(int channel) const {
    return ZeroOneOrTwo(Read(Setting<int>{"Sip", "fullduplex." + std::to_string(channel), 1}));
}

int IClientConfig::GetSipNetworkMode() const {
    const int mode = Read(kNetworkMode);
    return mode == 1 || mode == 2 ? mode : 0;
}

std::string IClientConfig::GetSipChannelEndPoint(int channel, SipMediaDirection direction) const {
    const std::string key = DirectionKey(channel);
    if (std::string both = Read(Setting<std::string>{"Sip", key, ""}); !both.empty()) return both;
    return Read(Setting<std::string>{"Sip", key + (direction == SipMediaDirection::In ? ".media_in" : ".media_out"),
                                     "sip:" + std::to_string(GetSipBaseChannelId()) + "@127.0.0.1"});
}

unsigned IClientConfig::GetSipMinJitterBuffer() const {
    const unsigned stored = Read(kMinJitterBuffer);
    return stored != 0 ? stored : kMinJitterBufferStepInMs * (GetSipNetworkMode() + 1);
}

bool IClientConfig::SetpSipMinJitterBuffer(unsigned size) {
    if (size == GetSipMinJitterBuffer()) return false;
    kMinJitterBuffer.Write(*GetConfig(), size);
    return true;
}

unsigned IClientConfig::GetSipMaxJitterBuffer() const {
    const unsigned stored = Read(kMaxJitterBuffer);
    return stored != 0 ? stored : kMaxJitterBufferStepInMs * (GetSipNetworkMode() + 1);
}

bool IClientConfig::SetSipMaxJitterBuffer(unsigned size) {
    if (size == GetSipMaxJitterBuffer()) return false;
    kMaxJitterBuffer.Write(*GetConfig(), size);
    return true;
}

std::vector<std::string> IClientConfig::GetSipCodecsEnabled() const {
    return CodecList(Read(kCodecsEnabled));
}

std::vector<std::string> IClientConfig::GetSipCodecsDisabled() const {
    return CodecList(Read(kCodecsDisabled));
}
