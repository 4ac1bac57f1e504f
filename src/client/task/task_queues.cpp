/*
 * Passes work from the commanding threads to the IVP thread and keeps what a reconnection has to
 * bring back. Queueing appends an entry and raises a pending flag; the IVP side takes the flag,
 * empties the queues and reports what it ran through the Update methods, which build the lists of
 * requested statuses and current routes. After a break those lists are moved back into the queues.
 * One mutex guards queues, lists and flags, and the methods lock it themselves, so one may not
 * call another while holding it.
 */
#include "client/task/task_queues.h"

#include <algorithm>
#include <utility>

#include "client/client_log.h"

namespace {

using ConferenceAction = TaskActions::ConferenceAction;

// An empty queue gives nullopt, so a caller can loop until then without asking first. The caller
// holds the mutex, which makes test and removal one step.
template <class T>
std::optional<T> PopFront(std::deque<T>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<T> oldest{std::move(queue.front())};
    queue.pop_front();
    return oldest;
}

/// Keeps one entry for each conference whose status is not 0.
void RecordStatus(std::vector<ConferenceAction>& statuses, Presence::ConferenceKey conferenceKey, int status) {
    // Statuses 2 and then 3 for one conference leave a single entry with 3. A following 0 erases
    // it, and a 0 for an unknown conference adds nothing.
    const auto entry = std::ranges::find(statuses, conferenceKey, &ConferenceAction::conferenceKey);
    if (entry == statuses.end()) {
        if (status != 0) statuses.push_back({TaskActions::CHANGE_STATUS, status, conferenceKey});
    } else if (status != 0) {
        entry->value = status;
    } else {
        statuses.erase(entry);
    }
}

/// Moves what was in force on the last call to the end of `queue`. It would run after what is waiting there, so an
/// entry that a waiting one supersedes is left out: else a talk key released as the call broke would come back on.
template <class T, class Supersedes>
void Restore(std::vector<T>& inForce, std::deque<T>& queue, Supersedes supersedes) {
    // The list is emptied before anything is queued, since an entry comes back to it once the IVP
    // side has run it again. One that is left out here is dropped; the waiting entry takes its
    // place.
    for (T& old : std::exchange(inForce, {})) {
        const auto isNewer = [&](const T& waiting) { return supersedes(waiting, old); };
        if (std::ranges::none_of(queue, isNewer)) queue.push_back(std::move(old));
    }
}

}  // namespace

void TaskQueues::QueueOtherCallAction(OtherCallAction action) {
    const std::lock_guard lock{mutex_};
    otherCallActions_.push_back(std::move(action));
    // Raised under the same lock as the push, so whoever sees the flag also finds the action.
    callActionPending_ = true;
}

std::optional<TaskActions::OtherCallAction> TaskQueues::DequeueOtherCallAction() {
    const std::lock_guard lock{mutex_};
    return PopFront(otherCallActions_);
}

// Only a snapshot: another thread may add or take an entry as soon as the lock is released, so a
// dequeue can still give nullopt.
bool TaskQueues::IsOtherCallActionWaiting() const {
    const std::lock_guard lock{mutex_};
    return !otherCallActions_.empty();
}

void TaskQueues::QueueConferenceAction(Presence::ConferenceKey conferenceKey, Action action, int value) {
    const std::lock_guard lock{mutex_};
    conferenceActions_.push_back({action, value, conferenceKey});
    callActionPending_ = true;
}

std::optional<ConferenceAction> TaskQueues::DequeueConferenceAction() {
    const std::lock_guard lock{mutex_};
    return PopFront(conferenceActions_);
}

bool TaskQueues::IsConferenceActionWaiting() const {
    const std::lock_guard lock{mutex_};
    return !conferenceActions_.empty();
}

void TaskQueues::QueueConfConferenceAction(Action action, const Presence::ConferenceConfLinkKey& linkKey,
                                           int ifbDimLevel, bool confRequest) {
    const std::lock_guard lock{mutex_};
    confConferenceActions_.push_back({action, linkKey, ifbDimLevel, confRequest});
    confLinkActionPending_ = true;
}

std::optional<TaskActions::ConfConferenceAction> TaskQueues::DequeueConfConferenceAction() {
    const std::lock_guard lock{mutex_};
    return PopFront(confConferenceActions_);
}

bool TaskQueues::IsConfConferenceActionWaiting() const {
    const std::lock_guard lock{mutex_};
    return !confConferenceActions_.empty();
}

void TaskQueues::QueueAudioRouteAction(IClientAudioRoute route) {
    const std::lock_guard lock{mutex_};
    FC_LOG(16, kClientLog,
           "IClientTask::QueueAudioRouteAction id=" << taskId_ << " size=" << audioRouteActions_.size());
    audioRouteActions_.push_back(std::move(route));
    callActionPending_ = true;
}

std::optional<IClientAudioRoute> TaskQueues::DequeueAudioRouteAction() {
    const std::lock_guard lock{mutex_};
    FC_LOG(16, kClientLog,
           "IClientTask::DequeueAudioRouteAction id=" << taskId_ << " size=" << audioRouteActions_.size());
    return PopFront(audioRouteActions_);
}

bool TaskQueues::IsAudioRouteActionWaiting() const {
    const std::lock_guard lock{mutex_};
    return !audioRouteActions_.empty();
}

// Reads and lowers in one step, so work queued afterwards raises the flag again and is not missed.
// The flag stands for three queues: whoever takes it has to look into all three, as entries left
// behind do not raise it by themselves.
bool TaskQueues::TakeCallActionPending() {
    const std::lock_guard lock{mutex_};
    return std::exchange(callActionPending_, false);
}

bool TaskQueues::TakeConfLinkActionPending() {
    const std::lock_guard lock{mutex_};
    return std::exchange(confLinkActionPending_, false);
}

void TaskQueues::AnnounceWaitingWork() {
    const std::lock_guard lock{mutex_};
    callActionPending_ |= !otherCallActions_.empty() || !conferenceActions_.empty() || !audioRouteActions_.empty();
    confLinkActionPending_ |= !confConferenceActions_.empty();
}

void TaskQueues::UpdateConferenceStatusRequestList(const ConferenceAction& action) {
    // Other actions, such as a volume, are not remembered and so not repeated by
    // RejoinRequestedConferences().
    if (action.action != CHANGE_STATUS) return;
    const std::lock_guard lock{mutex_};
    RecordStatus(conferenceStatusRequests_, action.conferenceKey, action.value);
}

void TaskQueues::RejoinRequestedConferences() {
    const std::lock_guard lock{mutex_};
    FC_LOG(16, kClientLog,
           "IClientTask::RejoinRequestedConferences id=" << taskId_ << ",size=" << conferenceStatusRequests_.size());
    Restore(conferenceStatusRequests_, conferenceActions_, [](const auto& waiting, const auto& old) {
        // A waiting status 0 counts as newer too, so a conference that is about to be left is not
        // joined again. A waiting volume change does not count.
        return waiting.action == CHANGE_STATUS && waiting.conferenceKey == old.conferenceKey;
    });
    // Tests the whole queue, so actions that were already waiting are announced even when nothing
    // was restored.
    callActionPending_ |= !conferenceActions_.empty();
}

void TaskQueues::UpdateConferenceStatus(Presence::ConferenceKey conferenceKey, int status) {
    const std::lock_guard lock{mutex_};
    // Kept apart from the requests: what the server reports does not change what is asked for
    // again.
    RecordStatus(conferenceStatuses_, conferenceKey, status);
}

int TaskQueues::GetConferenceStatus(Presence::ConferenceKey conferenceKey) const {
    const std::lock_guard lock{mutex_};
    const auto entry = std::ranges::find(conferenceStatuses_, conferenceKey, &ConferenceAction::conferenceKey);
    // A conference last reported with status 0 has no entry, so it gives -1 and not 0.
    return entry == conferenceStatuses_.end() ? kNoConferenceStatus : entry->value;
}

void TaskQueues::ClearConferenceStatusList() {
    const std::lock_guard lock{mutex_};
    conferenceStatuses_.clear();
}

void TaskQueues::UpdateCurrentAudioRoutes(const IClientAudioRoute& route) {
    const std::lock_guard lock{mutex_};
    // Erased in either case, so a change replaces the old entry and a detached route merely
    // removes it.
    std::erase_if(currentAudioRoutes_, [&](const auto& current) { return current.Matches(route); });
    if (route.level > IClientAudioRoute::kLevelDetached) currentAudioRoutes_.push_back(route);
}

void TaskQueues::ClearCurrentAudioRoutes() {
    const std::lock_guard lock{mutex_};
    FC_LOG(16, kClientLog, "ClearCurrentAudioRoutes() taskId=" << taskId_);
    currentAudioRoutes_.clear();
}

void TaskQueues::ReactivateCurrentAudioRoutes() {
    const std::lock_guard lock{mutex_};
    FC_LOG(16, kClientLog,
           "IClientTask::ReactivateCurrentAudioRoutes id=" << taskId_ << ",StatusSize=" << currentAudioRoutes_.size()
                                                           << ",ActionSize=" << audioRouteActions_.size());
    // Empties currentAudioRoutes_, so the counts and the copy show no routes until these are
    // reported as applied again.
    Restore(currentAudioRoutes_, audioRouteActions_,
            [](const auto& waiting, const auto& old) { return waiting.Matches(old); });
    callActionPending_ |= !audioRouteActions_.empty();
}

void TaskQueues::GetInputOutputCounts(int& inputs, int& outputs) const {
    const std::lock_guard lock{mutex_};
    outputs = static_cast<int>(std::ranges::count_if(currentAudioRoutes_, &IClientAudioRoute::isPlayback));
    inputs = static_cast<int>(currentAudioRoutes_.size()) - outputs;
}

bool TaskQueues::GetCopyOfCurrentAudioRoutes(IClientAudioRouteList& out) const {
    const std::lock_guard lock{mutex_};
    if (currentAudioRoutes_.empty()) return false;
    out = currentAudioRoutes_;
    return true;
}
