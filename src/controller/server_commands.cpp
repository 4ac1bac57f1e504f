// IClientController: the commands of the server connection.

#include <algorithm>

#include "client/client_manager.h"
#include "client/settings/client_config.h"
#include "controller/client_controller.h"
#include "controller/controller_log.h"
#include "foundation/strings.h"

namespace {

std::uint32_t WireId(long conferenceId) {
    return static_cast<std::uint32_t>(conferenceId);
}

/// Percent-encodes what the settings store would refuse in a key, and nothing else: stored keys stay valid.
std::string AsSettingsKey(std::string_view text) {
    std::string key;
    for (const char& c : text) {
        const std::string_view refused = key.empty() ? "=\r\n[#; \t" : "=\r\n";
        key += refused.find(c) == std::string_view::npos ? std::string(1, c) : UriEncode({&c, 1});
    }
    return key;
}

/// The mixer turns a user of priority p down by 3 / (p + 3); this makes up for it.
std::uint16_t ScaledVolume(int volume, int priority) {
    const std::int64_t scaled = volume + std::int64_t{std::max(priority, 0)} * volume / 3;
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(scaled, 0, UINT16_MAX));
}

}  // namespace

std::string IClientController::getConnectionConfigKey() const {
    const std::lock_guard lock{mutex_};
    const auto& server = connections_.server;
    return AsSettingsKey(server.server + "." +
                         (roleFromJson_ && roleId_ >= 1 ? "role." + std::to_string(roleId_) : server.user));
}

bool IClientController::requestConferences() {
    return Locked([this] { return core_.RequestConferences(connections_.server.id, true); });
}

void IClientController::updateConference(long conferenceId, int status) {
    Locked([&] {
        if (!connections_.server.online) return;
        CONTROLLER_LOG(1, "IClientController updateConference: id" << conferenceId << " p:" << status);
        core_.UpdateConference(connections_.server.id, WireId(conferenceId), status);
    });
}

void IClientController::setVolumeOnConference(long conferenceId, int volume, int priority) {
    Locked([&] {
        if (!connections_.server.online) return;
        auto& config = *IClientConfig::Instance();
        const auto key = getConnectionConfigKey();
        const auto conference = WireId(conferenceId);
        if (priority < 0) {
            priority = config.GetUserConfPriority("", key, conference);
        } else {
            CONTROLLER_LOG(1, "IClientController setVolumeOnConference: k:" << key << " cf:" << conferenceId
                                                                            << " priority:" << priority);
            config.SetUserConfPriority("", key, conference, priority);
        }
        core_.SetConferenceVolume(connections_.server.id, conference, ScaledVolume(volume, priority), true);
        config.SetUserConfVolume("", key, conference, volume);
    });
}

int IClientController::getConferenceStatus(long conferenceId) {
    return Locked([&] {
        return connections_.server.online ? core_.GetConferenceStatus(connections_.server.id, WireId(conferenceId)) : 0;
    });
}

bool IClientController::sendConferenceCallSignal(long conferenceId, int state) {
    CONTROLLER_LOG(1, "IClientController send Call cf" << conferenceId << " s:" << state);
    Locked([&] { core_.CallConferenceParticipants(connections_.server.id, WireId(conferenceId), state != 0); });
    return true;
}

bool IClientController::sendConferenceEventSignal(long conferenceId, int event, int state) {
    CONTROLLER_LOG(1, "IClientController send Signal cf" << conferenceId << " ev:" << event);
    Locked([&] { core_.SendEventToConference(connections_.server.id, WireId(conferenceId), event, state != 0); });
    return true;
}

bool IClientController::sendConferenceRMKSignal(long conferenceId) {
    CONTROLLER_LOG(1, "IClientController send RMK cf" << conferenceId);
    Locked([&] { core_.RMKConferenceParticipants(connections_.server.id, WireId(conferenceId)); });
    return true;
}

void IClientController::sendInvite(int command, long conferenceId, IVPAddress destination) {
    Locked([&] {
        if (connections_.server.online)
            core_.SendInvite(connections_.server.id, command, userName_, WireId(conferenceId), destination);
    });
}

void IClientController::sendChatMessage(IVPAddress destination, std::string_view text) {
    Locked([&] {
        if (connections_.server.online)
            core_.SendChatMsg(connections_.server.id, userIdHash_, "Android", text, destination);
    });
}

void IClientController::setStatus(int status) {
    Locked([&] {
        if (connections_.server.online)
            core_.SetStatus(connections_.server.id, Presence::clienttype_t::User, status, 1, 1);
    });
}

void IClientController::setUserId(std::uint64_t id) {
    Locked([&] { core_.SetUserId(connections_.server.id, id); });
}

void IClientController::setUserName(std::string_view name) {
    Locked([&] {
        connections_.server.user = std::string{kUserPrefix}.append(name);
        core_.SetUserName(connections_.server.id, connections_.server.user);
    });
}

void IClientController::setEncryptionMode(int mode) {
    Locked([&] { core_.SetEncryptionMode(connections_.server.id, mode); });
}

void IClientController::setEncryptionKeys(const std::vector<std::string>& keys) {
    Locked([&] { core_.SetEncryptionKeys(connections_.server.id, keys); });
}
