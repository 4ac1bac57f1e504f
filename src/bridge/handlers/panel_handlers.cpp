// IClientIvpDataEndpoint: what a matrix tells its key panel.

#include <algorithm>

#include "bridge/handlers/data_endpoint.h"
#include "bridge/ivp_manager.h"
#include "client/events/bus_events.h"
#include "client/events/client_events.h"
#include "client/settings/client_config.h"
#include "client/task/client_task.h"

namespace {

/// Indications on this page of region 0 are about the panel, not about a key.
constexpr unsigned kPanelPage = 255;
constexpr unsigned kCallIndicator = 'M';
constexpr unsigned kCallStarted = 3;
constexpr unsigned kConferenceAudio = 28;
constexpr unsigned kAudioOpen = 0xCC;

constexpr unsigned kLastKeyRegion = 4;
constexpr unsigned kLoggedLabelRegion = 7;

MeridaxConfig::NetworkType NetworkTypeFor(std::uint8_t fecLevel) {
    if (fecLevel == 0 || fecLevel == 255) return 0;
    return fecLevel == 2 ? 2 : 1;
}

std::ostream& operator<<(std::ostream& out, const MdxIndicatorFields& item) {
    return out << "page(" << item.page << "), region(" << item.region << "), key(" << item.key << ") -- flash_rate_id("
               << item.flashRate << "), ind_number(" << item.indicator << "), value(" << item.value << ")";
}

void HandleCallIndicator(int connection, const MdxIndicatorFields& item) {
    if (item.value != 0 && item.value != kCallStarted) {
        BRIDGE_LOG_THROTTLED(2, "[UIAPI][MDX]Recv MDX Message to do something with Call event, but rate_id="
                                    << static_cast<char>(item.flashRate) << " Not Supported");
        return;
    }
    const bool called = item.value == kCallStarted;
    BRIDGE_LOG(16, "[UIAPI][MDX]Recv Message to notify a Call have been " << (called ? "started" : "stopped"));
    PostClientEvent(IClientMdxCallEvent{connection, {called}});
}

void HandleConferenceAudio(int connection, const MdxIndicatorFields& item) {
    if (item.value != 0 && item.value != kAudioOpen) {
        BRIDGE_LOG_THROTTLED(2, "[UIAPI][MDX]Recv MDX Message to do something with Audio level, but value="
                                    << static_cast<char>(item.value) << "Not Supported");
        return;
    }
    const bool mute = item.value == 0;
    BRIDGE_LOG(8, "[UIAPI][MDX]Recv Message to "
                      << (mute ? "Close Audio (Not Talking on a Conf)" : "Open Audio (Talking on a Conf)"));
    PostClientEvent(IClientMdxAudioMute{connection, {mute}});
}

void LogLabel(std::uint32_t fullKey, std::u16string_view label) {
    if (fullKey >> 24 != kLoggedLabelRegion || label.empty()) return;
    const auto differing = label.find_last_not_of(label.front());
    if (differing == std::u16string_view::npos) return;
    BRIDGE_LOG(8, "[UIAPI][MDX]Recv Unicode Text: " << unsigned{label[differing]}
                                                    << " on FullKey: " << kLoggedLabelRegion << "."
                                                    << (fullKey >> 16 & 0xFF) << "." << (fullKey & 0xFF));
}

}  // namespace

template <class Event, class... Fields>
void IClientIvpDataEndpoint::RaisePanelEvent(DataToken token, const char* handler, const Fields&... fields) const {
    if (const auto task = TaskOf(token, 2, handler)) PostClientEvent(Event{task->GetTaskId(), {fields...}});
}

bool IClientIvpDataEndpoint::OnPanelTypeRequest(DataToken token, Datacom::PanelInformation& information,
                                                Datacom::pan_type_reply_t& reply) {
    if (!TaskOf(token, 2, "OnPanelTypeRequest")) return false;
    auto& config = *IClientConfig::Instance();
    const auto panel = config.GetMeridaxConfig().GetPanelInfo();
    reply = Datacom::pan_type_reply_t::For(static_cast<std::uint16_t>(config.GetPanelType()));
    information = {panel.osVersion, panel.appVersion, panel.appInfo};
    return true;
}

void IClientIvpDataEndpoint::OnPanelConfigured(DataToken token) {
    const auto task = TaskOf(token, 2, "OnPanelConfigured");
    if (task) PostClientEvent(ICDataConnectionStatus{task->GetTaskId(), {.ready = true}});
}

void IClientIvpDataEndpoint::OnMdxHandleNetworkConfigurationData(DataToken token, const CDataNetworkConfig& network) {
    const auto task = TaskOf(token, 2, "OnMdxHandleNetworkConfigurationData");
    if (!task) return;
    BRIDGE_LOG(8, "[CORE] MdxHandleNetworkConfigurationData() - \n\tchannel="
                      << network.channel << "\n\tmin_jb=" << network.min_jb << ", max_jb=" << network.max_jb
                      << "\n\tcodec=" << +network.codec << "\n\tfec_level=" << +network.fec_level
                      << "\n\tsilencesuppr=" << +network.silencesuppr << "\n\tnoisefilter=" << +network.noisefilter
                      << "\n\techocancel=" << +network.echocancel);
    task->SetDataConnectionAuthenticated();
    manager_.UpdateOnlineStatus(*task);

    auto& matrix = IClientConfig::Instance()->GetMeridaxConfig();
    const auto before = matrix.GetLastReceivedNetworkType();
    if (matrix.GetNetworkType() == MeridaxConfig::kAutomaticNetworkType)
        matrix.SetLastReceivedNetworkType(NetworkTypeFor(network.fec_level));
    if (matrix.GetLastReceivedNetworkType() != before) {
        BRIDGE_LOG(8, "OnMdxHandleNetworkConfigurationData() A reconnect is needed to apply parameters");
    }
    PostClientEvent(IClientMdxNetworkType{task->GetTaskId(), {network.fec_level, network.min_jb, network.max_jb}});
}

void IClientIvpDataEndpoint::OnMdxHandleTextDataUnicode(DataToken token, int fullKey, std::u16string_view label) {
    const auto task = TaskOf(token, 2, "OnMdxHandleTextDataUnicode");
    if (!task) return;
    const auto key = static_cast<std::uint32_t>(fullKey);
    label = label.substr(0, label.find(u'\0'));
    LogLabel(key, label);
    PostClientEvent(IClientMdxTextEvent{task->GetTaskId(), {key, {label.begin(), label.end()}}});
}

void IClientIvpDataEndpoint::OnMdxHandleIndicationData(DataToken token, std::uint8_t key, std::uint8_t page,
                                                       std::uint8_t region, std::uint8_t rate, std::uint8_t indication,
                                                       std::uint8_t value) {
    const auto task = TaskOf(token, 2, "OnMdxHandleIndicationData");
    if (!task) return;
    const MdxIndicatorFields item{key, page, region, rate, indication, value};
    const bool isMainIndicator = region == 0 && indication == 0;
    if (isMainIndicator && page == kPanelPage && key == kCallIndicator) HandleCallIndicator(task->GetTaskId(), item);
    if (isMainIndicator && page == kPanelPage && key == kConferenceAudio)
        HandleConferenceAudio(task->GetTaskId(), item);

    BRIDGE_LOG(8, "[UI][API] \t" << item);
    if (!isMainIndicator && (region == 0 || region > kLastKeyRegion)) {
        BRIDGE_LOG(32, "[UI][API] OnMdxHandleIndicationData(): Disregarding ind_msg - " << item);
        return;
    }
    if (!isMainIndicator) BRIDGE_LOG(8, "[UI][API] OnMdxHandleIndicationData(): " << item);
    PostClientEvent(IClientMdxIndicatorEvent{task->GetTaskId(), item});
}

void IClientIvpDataEndpoint::OnMdxHandleMultiPotPos(DataToken token, std::uint8_t first, std::uint8_t second,
                                                    std::uint8_t /*third*/, std::uint8_t fourth,
                                                    std::span<const std::uint8_t> positions) {
    // Only the set of pots that holds the microphone's level concerns this panel.
    constexpr std::size_t kMicrophonePot = 2;
    const auto task = TaskOf(token, 2, "OnMdxHandleMultiPotPos");
    if (!task || first != 0 || second != 2 || fourth != 6 || positions.size() <= kMicrophonePot) return;

    const auto level = positions[kMicrophonePot];
    if (level == 0) {
        BRIDGE_LOG(16, "[UIAPI][MDX]MDX - OnMute");
    } else {
        BRIDGE_LOG(16, "[UIAPI][MDX]MDX - OnUnMute, value: " << static_cast<char>(level));
    }
    PostClientEvent(IClientMdxAudioMute{task->GetTaskId(), {level == 0}});
}

void IClientIvpDataEndpoint::OnMatrixVersionRequest(std::uint16_t rackMajor, std::uint16_t rackMinor,
                                                    std::uint16_t revision, std::uint8_t systemMajor,
                                                    std::uint8_t systemMinor, DataToken token) {
    RaisePanelEvent<IClientMatrixVersionRequestEvent>(token, "OnHandleMatrixVersion", rackMajor, rackMinor, revision,
                                                      systemMajor, systemMinor);
}

void IClientIvpDataEndpoint::OnSessionDisconnectRequest(const std::string& reason, DataToken token) {
    RaisePanelEvent<IClientSessionDisconnectionRequestEvent>(token, "OnSessionDisconnectRequest", reason);
}

void IClientIvpDataEndpoint::OnReceiveSipDialOut(const std::string& number, DataToken token) {
    RaisePanelEvent<IClientSipDialOutEvent>(token, "OnReceiveSipDialOut", number);
}

void IClientIvpDataEndpoint::OnReceiveSipDisconnectOutboundCall(DataToken token) {
    RaisePanelEvent<IClientSipDisconnectOutboundCallEvent>(token, "OnReceiveSipDisconnectOutboundCall");
}

void IClientIvpDataEndpoint::OnReceiveSipDialInfoOutboundCall(const std::string& dialled, DataToken token) {
    RaisePanelEvent<IClientSipDialInfoOutboundCallEvent>(token, "OnReceiveSipDialInfoOutboundCall", dialled);
}

void IClientIvpDataEndpoint::OnReceiveSipIncomingCallReply(bool success, DataToken token) {
    RaisePanelEvent<IClientSipIncomingCallReplyEvent>(token, "OnReceiveSipIncomingCallReply", success);
}

void IClientIvpDataEndpoint::OnReceiveSipDisconnectInboundCallReply(bool /*success*/, DataToken token) {
    // Applications know one event for the end of a telephone call, whichever side placed it.
    RaisePanelEvent<IClientSipDisconnectOutboundCallEvent>(token, "OnReceiveSipDisconnectInboundCallReply");
}
