// The servers report links in any order relative to the items at their ends. Here the early ones wait.

#include <algorithm>

#include "bridge/presence/manager.h"
#include "client/events/connection_bus_events.h"
#include "foundation/log.h"
#include "messages/list_items.h"

namespace IClient {

using Presence::ConferenceConfLinkKey;
using Presence::ConferenceKey;
using Presence::ParticipantConfLinkKey;
using Presence::ParticipantKey;

// Files a link under its key while one of its ends is missing. False means that nothing was
// queued, either because the key is invalid or because both ends exist already. Both overloads
// below come here, and each fills only its own fields, so a join and an incoming call for the same
// key share one entry, with the connection id of the later report.
template <class Fill>
bool Manager::QueueParticipantLink(const char* operation, int connectionId, const ParticipantConfLinkKey& key,
                                   Fill fill) {
    FC_LOG(32, kLogModule, operation << ", Conf Key: " << key.conference << " Part Key:" << key.participant);
    if (!key.IsValid()) return false;
    if (HasBothEnds(key)) {
        FC_LOG(32, kLogModule,
               operation << " but both links exist, Conf Key: " << key.conference << " Part Key:" << key.participant);
        return false;
    }
    std::lock_guard lock{incompleteMutex_};
    auto& entry = incompletePartConfLinks_[key];
    entry.connectionId = connectionId;
    fill(entry);
    return true;
}

bool Manager::AddToIncompletePartConfLink(int connectionId, eIVPSubclass command, Presence::confrequest_t request,
                                          const ParticipantConfLinkKey& key) {
    return QueueParticipantLink("AddToIncompletePartConflink", connectionId, key, [&](PartConfLinkPayload& entry) {
        entry.command = command;
        entry.request = request;
    });
}

bool Manager::AddToIncompletePartConfLink(int connectionId, eIVPSubclass incomingCallCommand,
                                          const ParticipantConfLinkKey& key) {
    // Leaves command and request alone. An entry that holds only a call therefore waits until a
    // join for the same key is queued too, as Process() passes over it.
    return QueueParticipantLink("AddToIncompletePartConflink2", connectionId, key,
                                [&](PartConfLinkPayload& entry) { entry.incomingCallCommand = incomingCallCommand; });
}

bool Manager::AddToIncompleteConfConfLink(int connectionId, eIVPSubclass /*command*/,
                                          const CVsConferenceLinkItem& item) {
    FC_LOG(32, kLogModule, "AddToIncompleteConfConfLink, Conf key: " << item.key.conference);
    if (!item.key.IsValid()) return false;
    if (HasBothEnds(item.key)) {
        FC_LOG(32, kLogModule, "AddToIncompleteConfConfLink but both links exist, Conf key: " << item.key.conference);
        return false;
    }
    std::lock_guard lock{incompleteMutex_};
    // Replaces the whole entry, so a repeated report for the same key leaves only the latest
    // connection and dim level.
    incompleteConfConfLinks_[item.key] = {connectionId, item.key, static_cast<int>(item.ifbDimLevel)};
    return true;
}

// The waiting entry goes first. If it stayed, the arrival of the missing end would make the
// participant join a conference that it has already left.
bool Manager::LeaveConference(const ParticipantConfLinkKey& key) {
    Withdraw(key);
    return Presence::Manager::LeaveConference(key);
}

bool Manager::UnlinkConferences(const ConferenceConfLinkKey& key) {
    Withdraw(key);
    return Presence::Manager::UnlinkConferences(key);
}

// The first end of these keys is the participant, so this drops whatever waits for it in any
// conference. The inner block releases the mutex before the base class runs.
bool Manager::DeleteIncompleteParticipantConfLink(ParticipantKey key) {
    {
        std::lock_guard lock{incompleteMutex_};
        for (const auto& entry : incompletePartConfLinks_.WithFirstEnd(key.id))
            incompletePartConfLinks_.Erase(entry.key);
    }
    return Presence::Manager::DeleteIncompleteParticipantConfLink(key);
}

// A new conference can be the missing end of both kinds of link, so both queues are searched. A
// participant can complete only the first kind.
void Manager::DidAddConference(const std::shared_ptr<Presence::Conference>& conference) {
    VerifyIncompleteParticipantConfLinks(conference->GetKey());
    VerifyIncompleteConferenceConfLinks(conference->GetKey());
}

void Manager::DidAddParticipant(const std::shared_ptr<Presence::Server>& server,
                                const std::shared_ptr<Presence::Participant>& participant) {
    Presence::Manager::DidAddParticipant(server, participant);
    VerifyIncompleteParticipantConfLinks(participant->GetKey());
}

bool Manager::DidAddParticipantConfLink(const std::shared_ptr<Presence::ParticipantConfLink>& link,
                                        const std::shared_ptr<Presence::Participant>& participant,
                                        const std::shared_ptr<Presence::Conference>& conference) {
    // Process() does not erase what it handles; an entry leaves the queue here, once its link is
    // in the model. This also covers a link that was added by another way while an entry for it
    // was waiting.
    Withdraw(link->GetKey());
    return Presence::Manager::DidAddParticipantConfLink(link, participant, conference);
}

bool Manager::DidAddConfConfLink(const std::shared_ptr<Presence::ConfConfLink>& link,
                                 const std::shared_ptr<Presence::Conference>& conference,
                                 const std::shared_ptr<Presence::Conference>& program) {
    Withdraw(link->GetKey());
    return Presence::Manager::DidAddConfConfLink(link, conference, program);
}

bool Manager::HasBothEnds(const ParticipantConfLinkKey& key) const {
    return GetConference(key.conference) && GetParticipant(key.participant);
}

bool Manager::HasBothEnds(const ConferenceConfLinkKey& key) const {
    return GetConference(key.conference) && GetConference(key.program);
}

void Manager::Withdraw(const ParticipantConfLinkKey& key) {
    std::lock_guard lock{incompleteMutex_};
    incompletePartConfLinks_.Erase(key);
}

void Manager::Withdraw(const ConferenceConfLinkKey& key) {
    std::lock_guard lock{incompleteMutex_};
    incompleteConfConfLinks_.Erase(key);
}

// Copies the selected entries under the mutex, then drops those that still lack an end. The mutex
// is released before the model is searched and before Process() runs, because it is not recursive
// and Withdraw(), called from the hooks for added links, locks it again.
template <class Select>
auto Manager::ReadyAmong(Select select) const {
    std::unique_lock lock{incompleteMutex_};
    auto entries = select();
    lock.unlock();
    std::erase_if(entries, [this](const auto& entry) { return !this->HasBothEnds(entry.key); });
    return entries;
}

void Manager::VerifyIncompleteParticipantConfLinks(ConferenceKey added) {
    FC_LOG(32, kLogModule, "VerifyIncompleteParticipantConfLinks() got new conference," << added);
    Process(ReadyAmong([&] { return incompletePartConfLinks_.WithSecondEnd(added.id); }));
}

void Manager::VerifyIncompleteParticipantConfLinks(ParticipantKey added) {
    FC_LOG(32, kLogModule, "VerifyIncompleteParticipantConfLinks() got new participant" << added);
    Process(ReadyAmong([&] { return incompletePartConfLinks_.WithFirstEnd(added.id); }));
}

void Manager::VerifyIncompleteConferenceConfLinks(ConferenceKey added) {
    FC_LOG(32, kLogModule, "VerifyIncompleteConferenceConfLinks() got new conference," << added);
    Process(ReadyAmong([&] {
        // The new conference may be at either end. A link from it to itself turns up in both
        // selections, so the second one skips it: with 7 added, the links 7-9 and 7-7 come from
        // the first and only 3-7 from the second.
        auto entries = incompleteConfConfLinks_.WithFirstEnd(added.id);
        for (const auto& entry : incompleteConfConfLinks_.WithSecondEnd(added.id)) {
            if (entry.key.conference != added) entries.push_back(entry);
        }
        // Merges the two selections into one order by key, so the links are not handled in two
        // separate runs.
        std::ranges::sort(entries, {}, &ConfConfLinkPayload::key);
        return entries;
    }));
}

// Replays the queued joins whose ends now both exist. When the join fails, neither the call nor
// the event follows, and the entry is not erased here.
void Manager::Process(const std::vector<PartConfLinkPayload>& ready) {
    if (!ready.empty()) FC_LOG(4, kLogModule, "Process() of " << ready.size() << " item(s)");
    for (const auto& entry : ready) {
        // A call alone makes nobody a member.
        if (entry.command == eIVPSubclass::Unset || !JoinConference(entry.key, entry.request)) continue;
        // Reached only after a successful join, so the incoming call applies to someone who is a
        // member by now.
        if (entry.incomingCallCommand != eIVPSubclass::Unset) {
            IncomingCallFromParticipant(entry.key, entry.incomingCallCommand != eIVPSubclass{});
        }
        PostBusEvent(CConferenceConnectionEvent{entry.command, entry.connectionId, entry.key, NumberOf(entry.request)});
    }
}

void Manager::Process(const std::vector<ConfConfLinkPayload>& ready) {
    if (!ready.empty()) FC_LOG(4, kLogModule, "Process() of " << ready.size() << " item(s)");
    for (const auto& entry : ready) {
        // The event tells of a link made, so it is left out when the model refuses the link.
        if (!LinkConferences(entry.key, entry.ifbDimLevel)) continue;
        PostBusEvent(CConferenceConnectionEvent{eIVPSubclass::ConferencesLinked, entry.connectionId, entry.key});
    }
}

}  // namespace IClient
