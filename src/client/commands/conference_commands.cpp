// The commands that act on one conference of a connection.

#include "client/client_log.h"
#include "client/client_manager.h"
#include "client/events/bus_events.h"

using Presence::ConferenceKey;

bool IClientManager::QueueConferenceAction(int connectionId, std::uint32_t conferenceId, IClientTask::Action action,
                                           int value, std::string_view command) {
    const auto queue = [&](IClientTask& task) {
        task.QueueConferenceAction(ConferenceKey{conferenceId}, action, value);
    };
    return ChangeTask(connectionId, queue, command);
}

bool IClientManager::UpdateConference(int connectionId, std::uint32_t conferenceId, int permission) {
    Presence::ParticipantConfLinkKey link{.participant = {}, .conference = ConferenceKey{conferenceId}};
    const auto queue = [&](IClientTask& task) {
        task.QueueConferenceAction(link.conference, IClientTask::CHANGE_STATUS, permission);
        link.participant = task.GetKey();
    };
    if (!ChangeTask(connectionId, queue, "UpdateConference")) return false;
    PostBusEvent(CConferenceCommandEvent{ConferenceCommandFor(permission), connectionId, link});
    return true;
}

bool IClientManager::SetConferenceVolume(int connectionId, std::uint32_t conferenceId, std::uint16_t volume,
                                         bool notify) {
    FC_LOG(32, kClientLog,
           "SetConferenceVolume() connectionId=" << connectionId << "," << conferenceId << "=" << volume);
    const auto action = notify ? IClientTask::SET_VOLUME_NOTIFY : IClientTask::SET_VOLUME;
    return QueueConferenceAction(connectionId, conferenceId, action, volume, "SetConferenceVolume");
}

bool IClientManager::SetDimLevel(int connectionId, std::uint32_t conferenceId, std::uint16_t dimLevel) {
    FC_LOG(32, kClientLog, "SetDimLevel() connectionId=" << connectionId << "," << conferenceId << "=" << dimLevel);
    return QueueConferenceAction(connectionId, conferenceId, IClientTask::SET_DIM_LEVEL, dimLevel, "SetDimLevel");
}

bool IClientManager::MuteConference(int connectionId, std::uint32_t conferenceId) {
    return QueueConferenceAction(connectionId, conferenceId, IClientTask::SET_MUTE, 1, "MuteConference");
}

bool IClientManager::UnMuteConference(int connectionId, std::uint32_t conferenceId) {
    return QueueConferenceAction(connectionId, conferenceId, IClientTask::SET_MUTE, 0, "UnMuteConference");
}

bool IClientManager::RMKConferenceParticipants(int connectionId, std::uint32_t conferenceId) {
    return QueueConferenceAction(connectionId, conferenceId, IClientTask::SET_RMK, 1, "RMKConferenceParticipants");
}

bool IClientManager::CallConferenceParticipants(int connectionId, std::uint32_t conferenceId, bool callSet) {
    if (connectionId == kNoConnection) return false;
    if (QueueConferenceAction(connectionId, conferenceId, IClientTask::SET_CALL, callSet)) return true;
    FC_LOG(2, kClientLog,
           "CallConferenceParticipants on " << ConferenceKey{conferenceId} << " callset=" << callSet
                                            << " task not found with id " << connectionId);
    return false;
}

bool IClientManager::SendEventToConference(int connectionId, std::uint32_t conferenceId, int eventId, bool eventSet) {
    if (connectionId != kNoConnection) {
        StampActivity();
        if (eventId != kTalkEvent && eventId != kControlEvent) return false;
        const auto action = eventId == kTalkEvent ? IClientTask::SET_TALK : IClientTask::SET_CONTROL;
        if (QueueConferenceAction(connectionId, conferenceId, action, eventSet)) return true;
    }
    FC_LOG(16, kClientLog,
           "SendEventToConference on " << conferenceId << " id=" << eventId << " eventSet=" << eventSet
                                       << " task not found with id " << connectionId);
    return false;
}

int IClientManager::GetConferenceStatus(int connectionId, std::uint32_t conferenceId) {
    int status = kConferenceStatusNoSuchConnection;
    if (connectionId == kNoConnection) return status;
    FC_LOG(16, kClientLog, "GetConferenceStatus() connectionId=" << connectionId << "," << conferenceId);
    UseTask(connectionId, [&](IClientTask& task) {
        const bool isInCall = task.GetTaskStatus() == IClientTask::TaskStatus_CallInProgress;
        status = isInCall ? task.GetConferenceStatus(ConferenceKey{conferenceId}) : kConferenceStatusNotInCall;
    });
    return status;
}
