#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "client/task/audio_route.h"
#include "client/task/task_actions.h"

/// The part of an IClientTask that hands work from the commands to the IVP thread, and that remembers the conferences
/// and audio routes to restore after a reconnection.
///
/// Any thread. Every queue is first in, first out.
class TaskQueues : public TaskActions {
public:
    /// The answer of GetConferenceStatus for a conference that the server has not reported.
    static constexpr int kNoConferenceStatus = -1;

    explicit TaskQueues(int taskId) : taskId_(taskId) {}

    /// The connection id that the application sees.
    int GetTaskId() const { return taskId_; }

    void QueueOtherCallAction(OtherCallAction action);
    std::optional<OtherCallAction> DequeueOtherCallAction();
    bool IsOtherCallActionWaiting() const;

    void QueueConferenceAction(Presence::ConferenceKey conferenceKey, Action action, int value);
    std::optional<ConferenceAction> DequeueConferenceAction();
    bool IsConferenceActionWaiting() const;

    void QueueConfConferenceAction(Action action, const Presence::ConferenceConfLinkKey& linkKey, int ifbDimLevel,
                                   bool confRequest);
    std::optional<ConfConferenceAction> DequeueConfConferenceAction();
    bool IsConfConferenceActionWaiting() const;

    void QueueAudioRouteAction(IClientAudioRoute route);
    std::optional<IClientAudioRoute> DequeueAudioRouteAction();
    bool IsAudioRouteActionWaiting() const;

    /// Whether the IVP side has yet to be told of other-call actions, conference actions or routes. Lowers the flag.
    bool TakeCallActionPending();

    /// The same for conference-link actions.
    bool TakeConfLinkActionPending();

    /// Takes each conference action that the IVP side has run, and remembers the last status asked for per conference.
    void UpdateConferenceStatusRequestList(const ConferenceAction& action);

    /// Queues the remembered statuses again, but for conferences that have a newer request waiting.
    void RejoinRequestedConferences();

    /// Records a status that the server reported; 0 forgets the conference.
    void UpdateConferenceStatus(Presence::ConferenceKey conferenceKey, int status);
    int GetConferenceStatus(Presence::ConferenceKey conferenceKey) const;
    void ClearConferenceStatusList();

    /// Takes each route change that the IVP side has applied.
    void UpdateCurrentAudioRoutes(const IClientAudioRoute& route);
    void ClearCurrentAudioRoutes();

    /// Queues the routes in force again, but for ports that have a newer change waiting.
    void ReactivateCurrentAudioRoutes();

    /// Counts the capture and the playback routes in force.
    void GetInputOutputCounts(int& inputs, int& outputs) const;

    /// False, with `out` untouched, when no route is in force.
    bool GetCopyOfCurrentAudioRoutes(IClientAudioRouteList& out) const;

protected:
    ~TaskQueues() = default;

    /// Raises the pending flag of every queue that is not empty.
    void AnnounceWaitingWork();

private:
    const int taskId_;

    mutable std::mutex mutex_;
    std::deque<OtherCallAction> otherCallActions_;
    std::deque<ConferenceAction> conferenceActions_;
    std::deque<ConfConferenceAction> confConferenceActions_;
    std::deque<IClientAudioRoute> audioRouteActions_;
    std::vector<ConferenceAction> conferenceStatusRequests_;
    std::vector<ConferenceAction> conferenceStatuses_;
    IClientAudioRouteList currentAudioRoutes_;
    bool callActionPending_ = false;
    bool confLinkActionPending_ = false;
};
