/*
 * Builds the presence model out of the client's own item classes, logs participants in and prints
 * the model for diagnosis. ClientFactory() tells the base class which collections to create.
 * During a log-in the data connection waits in participantConnections_, where
 * ParticipantCollection fetches it if the model creates the participant. The dumps use bounded
 * locking, so that they still finish when a collection is stuck.
 */
#include "bridge/presence/manager.h"

#include "bridge/presence/conference.h"
#include "bridge/presence/participant.h"
#include "bridge/presence/participant_conf_link.h"
#include "bridge/presence/passive_items.h"
#include "client/task/client_task.h"
#include "foundation/log.h"
#include "presence/base/bounded_wait.h"

namespace IClient {
namespace {

class ParticipantCollection final : public ItemCollection<Presence::Participant> {
public:
    explicit ParticipantCollection(Manager& manager) : manager_(manager) {}

private:
    // Runs when the model needs a new participant. The connection is there only if
    // LoginParticipant() is under way for this key; anyone else starts with null. Init() follows
    // once a shared pointer owns the object.
    Pointer CreateItem(const Key& key, Data& data) const override {
        auto participant = std::make_shared<Participant>(key, data, manager_.DequeueParticipantConnection(key));
        participant->Init();
        return participant;
    }

    Manager& manager_;
};

Presence::Factory ClientFactory() {
    return {
        .CreateServerCollection = Presence::CreateCollectionOf<Presence::Server, Server>,
        .CreateParticipantCollection =
            [](Presence::Manager& manager) {
                return std::make_unique<ParticipantCollection>(static_cast<Manager&>(manager));
            },
        .CreateConferenceCollection = Presence::CreateCollectionOf<Presence::Conference, Conference>,
        .CreateParticipantConfLinkCollection =
            Presence::CreateCollectionOf<Presence::ParticipantConfLink, ParticipantConfLink>,
        .CreateConfConfLinkCollection = Presence::CreateCollectionOf<Presence::ConfConfLink, ConfConfLink>,
    };
}

// The prefix keeps apart users of the same name with different connection types: desk4 becomes
// client_ivr.desk4 as a user and channel_ivr.desk4 as a channel. Other types keep the bare name.
std::string PresenceUserName(const IClientTask& task) {
    switch (task.GetConnectionType()) {
        case IClientCommandIF::ConnectionType_User:
            return "client_ivr." + task.GetUserName();
        case IClientCommandIF::ConnectionType_KalimarChannel:
            return "channel_ivr." + task.GetUserName();
        default:
            return task.GetUserName();
    }
}

template <class Waiting>
void PrintWaiting(std::ostream& out, const char* title, std::mutex& mutex, const Waiting& waiting) {
    // Not locked at construction, because the wait has to be bounded: a dump is wanted most when a
    // thread hangs, and a plain lock could then hang the dump as well.
    std::unique_lock lock{mutex, std::defer_lock};
    if (!Presence::LockUnlessDeadlocked(lock)) {
        out << "\n\nIncomplete lists probably deadlocked";
        return;
    }

    // The IVP thread must not wait for the stream.
    const auto links = waiting.Keys();
    lock.unlock();
    out << "\n\n" << title << " (" << links.size() << "):";
    for (const auto& link : links) out << "\n\t" << link.conference;
}

}  // namespace

Manager::Manager() : Presence::Manager(ClientFactory()) {
    // Called from this constructor's body, when the queues and other members exist: the
    // participant factory casts the base object to this class and the collection keeps the
    // reference.
    CreateCollections();
}

void Manager::ResetPresenceModel() {
    FC_LOG(8, kLogModule, "Manager::ResetPresenceModel() - reset the whole Presence model");
    {
        // The queues are emptied first, so that no link reported before the reset can be completed
        // by an item that arrives after it. The block ends the lock before RemoveAllItems(), since
        // hooks of this class take the same mutex.
        std::lock_guard lock{incompleteMutex_};
        incompletePartConfLinks_ = {};
        incompleteConfConfLinks_ = {};
    }
    RemoveAllItems();
}

void Manager::iterateCollection(const CollectionIteratorDelegate<Presence::ConfConfLink>& visit) const {
    ConfConfLinks().iterateCollection(visit);
}

void Manager::iterateCollection(const CollectionIteratorDelegate<Presence::Conference>& visit) const {
    Conferences().iterateCollection(visit);
}

void Manager::iterateCollection(const CollectionIteratorDelegate<Presence::Server>& visit) const {
    Servers().iterateCollection(visit);
}

void Manager::PrintInventoryOn(std::ostream& out, bool keysOnly, eInventoryFormat format) const {
    Presence::Manager::PrintInventoryOn(out, keysOnly, format);
    // Other formats get the base class's output alone, as the plain text below would not fit in
    // them.
    if (format != eInventoryFormat::Text) return;
    PrintLocalParticipants(out);
    PrintWaiting(out, "Incomplete Participant-Conf Links", incompleteMutex_, incompletePartConfLinks_);
    PrintWaiting(out, "Incomplete Conf-Conf Links", incompleteMutex_, incompleteConfConfLinks_);
    out << "\n\n";
}

void Manager::PrintLocalParticipants(std::ostream& out) const {
    // Works on a snapshot, so the collection is not locked while the stream is written. No
    // snapshot means that the lock could not be had in time.
    const auto participants = Participants().TrySnapshot();
    if (!participants) {
        out << "\n\nLocal participants not listed because Participants collection probably deadlocked";
        return;
    }
    out << "\n\nLocal Participants:";
    for (const auto& item : *participants) {
        if (const auto participant = AsClient(item); participant->IsLocal()) out << "\n\t" << *participant;
    }
}

// Returns false only if the model refuses the log-in. The connection reaches the participant in
// one of two ways: CreateItem() takes it for a new one, and the reset at the end gives it to one
// that existed before.
bool Manager::LoginParticipant(IVPAddress address, const std::shared_ptr<IvpDataConnection>& connection,
                               const IClientTask& task) {
    const auto key = task.GetKey();
    const auto name = PresenceUserName(task);
    const auto displayName = task.GetDisplayName();
    FC_LOG(16, kLogModule,
           "Manager::LoginParticipant() ivpAddress=" << address << " key=" << key << " sPresenceUserName=" << name
                                                     << " displayname=" << displayName);

    participantConnections_[key] = connection;
    const bool loggedIn = Presence::Manager::LoginParticipant(address, key, name, displayName);
    // CreateItem() has already removed the entry if it made the participant. Otherwise it would
    // remain, keep the connection alive and be handed to a participant created later under this
    // key.
    participantConnections_.erase(key);
    if (!loggedIn) {
        FC_LOG(2, kLogModule, "LoginParticipant() Login Participant failed for" << key);
        return false;
    }

    // The model also reports success when another participant holds the address. The log-in still counts: a
    // participant that the server has not yet reported gone may hold it, and while another call keeps the server on
    // line it would be there at every new attempt.
    const auto participant = AsClient(GetParticipant(key));
    if (!participant) {
        FC_LOG(2, kLogModule, "Manager::LoginParticipant() participant " << key << " vanished after login.");
        return true;
    }
    participant->ResetIVPDataConnection(connection);
    return true;
}

std::shared_ptr<IvpDataConnection> Manager::DequeueParticipantConnection(Presence::ParticipantKey key) {
    // Removes the entry as it reads it, so a connection is handed out once; a key with no entry
    // gives null.
    const auto entry = participantConnections_.extract(key);
    return entry ? entry.mapped() : nullptr;
}

}  // namespace IClient
