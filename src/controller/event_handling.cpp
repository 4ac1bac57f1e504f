// IClientController: what the client's events do to the keys, and which of them the host gets.

#include <array>
#include <exception>
#include <utility>

#include "client/client_manager.h"
#include "client/settings/client_config.h"
#include "controller/client_controller.h"
#include "controller/controller_events.h"
#include "controller/controller_log.h"
#include "controller/utf8.h"
#include "foundation/logging/log_throttle.h"

namespace {

/// A code that no part of the client raises; it is passed on without a word.
constexpr auto kUnusedEventType = ClientEventType{18};

/// The matrix sends this key's label last: region 1, page 10, key 0.
constexpr std::uint32_t kLastLabel = 0x010A0000;

/// CONTROLLER_LOG's module, for the lines that go through a throttle.
constexpr const char* kLogModule = "Collections";

/// A matrix or server decides how often an event comes, so the lines that it alone causes are throttled.
LogThrottlesByKind<32> linesOfType;

// Uses the signal's number as an index, so the table must keep the order of ConferenceSignal: 1
// gives EKeyIndicator_Call and 5 gives EKeyIndicator_RMK. A number outside the table, such as 6,
// gives 0; a negative one turns into a huge index and gives 0 as well.
int IndicatorOf(ConferenceSignal signal) {
    constexpr int kNoKeyType = 8;  // The fourth signal has an indicator, but no key sends it.
    constexpr std::array<int, 6> kBySignal{EKeyIndicator_None,   EKeyIndicator_Call, EKeyIndicator_Event1,
                                           EKeyIndicator_Event2, kNoKeyType,         EKeyIndicator_RMK};
    const auto index = static_cast<std::size_t>(signal);
    return index < kBySignal.size() ? kBySignal[index] : 0;
}

}  // namespace

// Replaces the callback registered before, as there is one at a time; an empty function turns the
// events off. The exchange waits for the lock, so it cannot fall into the middle of an event that
// another thread is delivering. After stop() nothing is stored, and the result is still 0.
int IClientController::registerCallBack(EventCallback callback) {
    CONTROLLER_LOG(16, "IClientControllerImpl:registerCallBack()");
    Locked([&] { eventCallback_ = std::move(callback); });
    return 0;
}

bool IClientController::updateAudioGate(bool mute, bool force) {
    Locked([&] { gate_.Update(mute, force); });
    return true;
}

// Entry point for the client's events. An event whose connection is neither of the current two is
// dropped, which keeps out late events of a connection that has been replaced. Exceptions end
// here, whether from a handler, from a cast to the wrong event type or from the host's callback,
// so they don't reach the thread that delivers the event.
void IClientController::OnEvent(const IClientEvent& event) {
    try {
        Locked([&] {
            if (IsOfServer(event) || event.connectionId == connections_.matrix.id) Dispatch(event);
        });
    } catch (const std::exception& error) {
        CONTROLLER_LOG(2, "IClientControllerImpl:OnEvent failure reason %s" << error.what());
    } catch (...) {
        CONTROLLER_LOG(2, "IClientControllerImpl:OnEvent failed");
    }
}

void IClientController::Raise(const IClientEvent& event) const {
    if (eventCallback_) eventCallback_(event);
}

// Sorts an event by type. A case that returns leaves it to its handler whether the host hears of
// the event; a case that breaks goes on to the Raise() at the end. The casts are to references, so
// an event whose class doesn't fit its type throws std::bad_cast, which OnEvent() catches.
void IClientController::Dispatch(const IClientEvent& event) {
    using enum ClientEventType;
    switch (event.type) {
        // These decide for themselves what the host gets.
        case DataConnectionStatus:
            return OnDataConnectionStatus(dynamic_cast<const ICDataConnectionStatus&>(event));
        case NewConferenceItem:
            return OnNewConferenceItem(dynamic_cast<const ICNewConferenceItem&>(event));
        case ConfSignal:
            return OnConferenceSignal(dynamic_cast<const ICConfSignalEvent&>(event));
        case MdxText:
            return OnKeyText(dynamic_cast<const IClientMdxTextEvent&>(event));
        case MdxIndicator:
            return OnKeyIndicator(dynamic_cast<const IClientMdxIndicatorEvent&>(event));
        case MdxAuthenticationFailed:
            return OnAuthenticationFailed(dynamic_cast<const IClientMdxAuthticationFailed&>(event));

        case PresenceServerOnLine:
            CONTROLLER_LOG(16, "IClientController:OnEvent: ServerOnLine");
            break;
        case ConfStatusUpdate:
            OnConferenceStatus(dynamic_cast<const ICConfStatusUpdate&>(event));
            break;
        case ConfParticipantUpdate:
            CONTROLLER_LOG(16, "IClientController:OnEvent: ConfParticipantUpdate conf"
                                   << dynamic_cast<const ICConfParticipantUpdate&>(event).conferenceId);
            break;
        case OnAuthenticate:
            CONTROLLER_LOG(16, "IClientController:OnEvent() set Authentification");
            core_.SetAuthenticateResult(event.connectionId, true);
            break;
        case MdxAudioMute:
            gate_.Update(dynamic_cast<const IClientMdxAudioMute&>(event).mute, false);
            break;
        case MdxNetworkType:
            FC_LOG_THROTTLED(linesOfType[static_cast<int>(event.type)], 2, kLogModule,
                             "IClientController:OnEvent() NetworkType Changed to "
                                 << dynamic_cast<const IClientMdxNetworkType&>(event).fecLevel);
            // The reported level goes into the log line alone; the configuration is applied again
            // without it.
            media_.applyMatrixNetworkConfig();
            break;
        case ContactStatusUpdate:
        case ReceivedInvite:
        case NewContactItem:
        case ReceivedChatMsg:
        case MdxCall:
        case SessionDisconnectionRequest:
        case MatrixVersionRequest:
            break;
        default:
            // An unsupported type is logged but still reaches the host through the Raise() below.
            if (event.type == kUnusedEventType) break;
            FC_LOG_THROTTLED(
                linesOfType[static_cast<int>(event.type)], 2, kLogModule,
                "IClientController:OnEvent: Received Unsupported event type " << static_cast<int>(event.type));
    }
    Raise(event);
}

// Takes the event by value, because it marks its own copy before passing it on.
void IClientController::OnDataConnectionStatus(ICDataConnectionStatus event) {
    CONTROLLER_LOG(1, "IClientController:OnEvent: DataCnctStatus");
    const bool ofServer = IsOfServer(event);
    // True just for the matrix connection in mixed mode, where the server's connection is the main
    // one.
    event.isSecondary = panel_.GetMode().value == AppMode::kMixed && !ofServer;
    (ofServer ? connections_.server : connections_.matrix).online = event.ready;
    CONTROLLER_LOG(1, "IClientController:OnEvent: dataCnctReady:" << event.ready << " for cnct: " << ofServer);

    if (event.ready) {
        gate_.Update(true, true);
        // Does the part of setRole() that was put off while the server was offline. It relies on
        // `online` having been set above; otherwise setRole() would return early again. A role id
        // that is still -1 becomes the default role.
        if (ofServer) setRole(roleId_, std::nullopt, false);
    }
    // Raised last, so that the host finds the role already applied to the keys when it learns that
    // the connection is ready.
    Raise(event);
}

// Gives a conference's name to the key that stands for it. Without channel keys in the current
// mode, the item is passed straight on, and no ready event follows from here.
void IClientController::OnNewConferenceItem(const ICNewConferenceItem& item) {
    if (!panel_.GetMode().UsesChannels()) return Raise(item);

    auto* keyset = panel_.getKeysetByConfId(item.conferenceId);
    CONTROLLER_LOG(16, "IClientController:NewConfItem cf:" << item.conferenceId << " ks:" << keyset
                                                           << " : update:" << (keyset != nullptr));
    // The reply key is left as it is, even when it is the one found for this conference.
    if (keyset && keyset->getGlobalKey() != kReplyKey) {
        CONTROLLER_LOG(8, "IClientController:NewConfItem updating keyset "
                              << keyset->getGlobalKey() << " : conf (Id=" << item.conferenceId << ",Name=" << item.name
                              << ")");
        const auto label = DecodeUtf8(item.name);
        keyset->refreshConferenceStatus();
        keyset->setLabel(label);
        Raise(ICKeysetUpdate{connections_.server.id, keyset->getGlobalKey(), item.conferenceId, label,
                             keyset->getKeysType()});
    }
    Raise(item);
    // The index counts from 0: of three items the last has index 2, and 2 + 1 == 3 reports the
    // panel ready. This doesn't depend on whether the last conference has a key.
    if (item.index + 1 == item.count) Raise(ICCtrlEvMdxReady{connections_.server.id});
}

// Brings the conference's key up to date and reports its two indicators. Dispatch() raises the
// status event itself afterwards, so the host gets the indicators first.
void IClientController::OnConferenceStatus(const ICConfStatusUpdate& event) {
    if (!IsOfServer(event)) return;
    CONTROLLER_LOG(16, "IClientController:evtIF_ConfStatusUpdate conf" << event.conferenceId << " p:" << event.status);
    auto* keyset = panel_.getKeysetByConfId(event.conferenceId);
    if (!keyset) return;

    keyset->setConferenceStatus(static_cast<int>(event.status), false);
    // With a status other than 0, the key gets the volume stored for this log-on. Its own priority
    // goes before the stored one: 2 stays 2, while a negative value is replaced by the stored
    // priority.
    if (event.status != 0) {
        const auto& config = *IClientConfig::Instance();
        const auto key = getConnectionConfigKey();
        const int priority = keyset->getCurrentPriority(false);
        keyset->setCurrentVolume(config.GetUserConfVolume("", key, event.conferenceId),
                                 priority >= 0 ? priority : config.GetUserConfPriority("", key, event.conferenceId));
    }
    // Read back from the key after the update, and passed on as they are; ksGetIntercomState()
    // would raise a negative state to 0.
    for (const int indicator : {EKeyIndicator_Listen, EKeyIndicator_Talk}) {
        Raise(ICKSIndicatorUpdate{event.connectionId, keyset->getGlobalKey(), indicator,
                                  keyset->getIntercomState(indicator)});
    }
}

// Turns a conference signal into an indicator of the conference's key. The host gets the indicator
// event in place of the signal, so a signal for a conference without a key isn't reported to it.
void IClientController::OnConferenceSignal(const ICConfSignalEvent& event) {
    if (!IsOfServer(event)) return;
    CONTROLLER_LOG(16, "IClientController:evtIF_ConfSignalEvent conf"
                           << event.conferenceId << " ev:" << static_cast<int>(event.kind) << "=" << event.on);
    auto* keyset = panel_.getKeysetByConfId(event.conferenceId);
    if (!keyset) return;

    const int indicator = IndicatorOf(event.kind);
    keyset->setIndicator(indicator, event.on, 0);
    Raise(ICKSIndicatorUpdate{event.connectionId, keyset->getGlobalKey(), indicator, event.on});
}

// The full key holds the region in its top 8 bits, the page in the next 8 and the key number in
// the low 16. 0x01000005 is region 1, page 0, key 5, and its button is 0x00010005. The last label
// is tested first, because its page is 10 and the page check would drop it.
void IClientController::OnKeyText(const IClientMdxTextEvent& event) {
    if (event.fullKey == kLastLabel) return Raise(ICCtrlEvMdxReady{connections_.matrix.id});

    const auto region = event.fullKey >> 24;
    const auto page = event.fullKey >> 16 & 0xFF;
    const auto number = event.fullKey & 0xFFFF;
    auto* button = page == 0 ? panel_.getButton(region << 16 | number) : nullptr;
    // Texts for other pages or for unknown buttons stop here and don't reach the host.
    if (!button) return;
    CONTROLLER_LOG(16, "IClientController:OnEvent() call setLabel() for button with key " << number);
    button->setLabel(event.text);
    Raise(event);
}

// Sets the indicator on the key, which is found by region and number as in OnKeyText(). On page 0
// the host gets the event even if the panel has no such key; other pages are ignored.
void IClientController::OnKeyIndicator(const IClientMdxIndicatorEvent& event) {
    if (event.page != 0) return;
    if (auto* key = panel_.getKeyset((event.region << 16) + event.key)) {
        key->setIndicator(static_cast<int>(event.indicator), static_cast<int>(event.value),
                          static_cast<int>(event.flashRate));
    } else {
        CONTROLLER_LOG(32, "IClientController:OnEvent() SKIP call to SetIndicator() for button with key " << event.key);
    }
    Raise(event);
}

void IClientController::OnAuthenticationFailed(const IClientMdxAuthticationFailed& event) {
    CONTROLLER_LOG(2, "IClientController:OnEvent() Authentication failed on connection "
                          << IsOfServer(event) << " with error code " << event.reason);
    // In mixed mode a failed log-on to the matrix is just logged; a failure on the server
    // connection is raised in every mode.
    if (IsOfServer(event) || panel_.GetMode().value != AppMode::kMixed) Raise(event);
}

// The reply key's way to the host. It is called by the keys with the lock held, and bypasses
// Dispatch().
void IClientController::OnChannelReplyEvent(const ReplyDisplay& display) {
    Raise(ICKSReplyUpdate{connections_.server.id, display});
}
