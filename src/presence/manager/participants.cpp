/*
 * Logs participants in and out and changes their attributes. A login finds the server from the
 * router part of the participant's address, stores the participant through AddParticipant() and
 * attaches it to that server; going offline deletes it again. The attribute setters share
 * SetOnParticipant(), which does the lookup, the logging and the false result for an unknown key.
 * Participants are stored by key, but logins check for an existing one by address.
 */
#include <algorithm>

#include "foundation/log.h"
#include "presence/manager/manager.h"

namespace Presence {
namespace {

/// The RK interfaces' ports and Tovani users, which are on-line as soon as they log in.
bool SkipsInitializing(clienttype_t type) {
    // A range test on the enumerators, so it depends on their order: a type inserted between Rk2W
    // and Tovani would skip initializing too.
    return type >= clienttype_t::Rk2W && type <= clienttype_t::Tovani;
}

// Replaces the Online status that AddParticipant() puts in the record, so it has to run after it.
void StartInitializing(Participant& participant, std::string_view displayName) {
    participant.SetStatus(clientstatus_t::Initializing);
    participant.SetDisplayName(displayName);
}

/// Whether a participant that is being added again, to `server` or to none, no longer belongs to its old server.
bool HasMoved(const Participant& participant, const std::shared_ptr<Server>& server) {
    // A participant without a server has nothing to leave, so it never counts as moved.
    const auto old = participant.GetServer();
    if (!old) return false;
    // With a new server, object identity decides: re-adding to the same server is no move, to
    // another one it is. Without one, the router part of the participant's address is compared
    // with the old server's address, so a participant still behind the same router keeps its
    // server.
    return server ? server != old : (participant.GetIVPAddress() & IVPAddress::RouterMask) != old->GetIVPAddress();
}

}  // namespace

// Requires a valid key and a server that is already registered for the participant's router. An
// address that is already known counts as success and changes nothing, even if the key or the
// names differ from the stored ones.
bool Manager::LoginParticipant(IVPAddress address, ParticipantKey key, std::string_view name,
                               std::string_view displayName) {
    FC_LOG(8, kLogModule,
           "Manager::LoginParticipant() ivpAddress=" << address << " key=" << key << " participantname=" << name
                                                     << " displayname=" << displayName);
    if (!key.IsValid()) {
        FC_LOG(2, kLogModule, "Manager::LoginParticipant() refusing login of participant with key " << key);
        return false;
    }
    // The check is by address, not by key. A key that is already stored but arrives with a new
    // address therefore passes on to AddParticipant(), which handles the change of server.
    if (const auto known = GetParticipant(address)) {
        FC_LOG(32, kLogModule,
               "LoginParticipant(): participant already registered with presence (oldKey=" << known->GetKey()
                                                                                           << " newKey=" << key << ")");
        return true;
    }

    // Masking leaves the router part of the address, which is the address servers are looked up
    // by.
    const auto router = address & IVPAddress::RouterMask;
    const auto server = GetServer(router);
    if (!server) {
        FC_LOG(2, kLogModule, "LoginParticipant() Server did not yet register!!!, ivp=" << router);
        return false;
    }
    const auto participant = AddParticipant(key, name, displayName, address, server);
    if (!participant) {
        FC_LOG(2, kLogModule, "LoginParticipant() Failed to add as new participant" << key);
        return false;
    }
    // Client types that skip initializing keep the Online status given by AddParticipant(); the
    // others go to Initializing.
    if (!SkipsInitializing(participant->GetClientType())) StartInitializing(*participant, displayName);
    return true;
}

// Unlike LoginParticipant(), a missing server does not stop the login: the participant is stored
// without one. The client type is not consulted either, so a newly added participant starts as
// Initializing whatever its type.
bool Manager::LoginParticipantWithServerBypass(IVPAddress address, ParticipantKey key, std::string_view name,
                                               std::string_view displayName) {
    FC_LOG(8, kLogModule,
           "Manager::LoginParticipantWithServerBypass() ivpAddress=" << address << " key=" << key << " participantname="
                                                                     << name << " displayname=" << displayName);
    if (!key.IsValid()) return false;
    if (const auto known = GetParticipant(address)) {
        FC_LOG(8, kLogModule,
               "LoginParticipantWithServerBypass(): participant already registered with presence (oldKey="
                   << known->GetKey() << " newKey=" << key << ")");
        return true;
    }

    const auto router = address & IVPAddress::RouterMask;
    const auto server = GetServer(router);
    if (!server)
        FC_LOG(8, kLogModule, "LoginParticipantWithServerBypass() Server did not yet register!!!, ivp=" << router);
    // The server may be null here. AddParticipant() accepts that and then skips the attachment.
    const auto participant = AddParticipant(key, name, displayName, address, server);
    if (!participant) {
        FC_LOG(2, kLogModule, "LoginParticipantWithServerBypass() Failed to add as new participant" << key);
        return false;
    }
    StartInitializing(*participant, displayName);
    return true;
}

// Creates the participant or updates the one stored under the key, then settles which server it
// belongs to. The result is null only if the collection yields no object; a failed attachment to
// the server is logged and the participant is still returned.
std::shared_ptr<Participant> Manager::AddParticipant(ParticipantKey key, std::string_view name,
                                                     std::string_view displayName, IVPAddress address,
                                                     const std::shared_ptr<Server>& server) {
    FC_LOG(32, kLogModule,
           "AddParticipant() id=" << key << " name=" << name << " displayname=" << displayName
                                  << " participantIvp=" << address);
    // Online is a starting value that the login methods may replace with Initializing right after
    // this returns.
    ParticipantData data{name, displayName, address, clientstatus_t::Online, eVoxStatus_t::Unknown};
    auto participant = Participants().AddOrUpdate(key, data);
    if (!participant) {
        FC_LOG(2, kLogModule, "AddParticipant(): Failed to instantiate new Participant object");
        return nullptr;
    }

    // Otherwise its old server would take it along when going off-line.
    if (HasMoved(*participant, server)) participant->LeaveServer();
    // Has to come after the HasMoved() check, which compares with the server the participant had
    // before. Once the new server is set, that old one can no longer be found from the
    // participant.
    DidAddParticipant(server, participant);
    return participant;
}

// Sets the reference in both directions, each independently of the other. A failure is logged
// without undoing the other half, in contrast to the link wiring, which is all or nothing.
void Manager::DidAddParticipant(const std::shared_ptr<Server>& server,
                                const std::shared_ptr<Participant>& participant) {
    if (!server) return;
    FC_LOG(8, kLogModule,
           "Presence::Manager::DidAddParticipant() serverKey=" << server->GetKey()
                                                               << " partKey=" << participant->GetKey());
    if (!server->AddParticipant(participant)) FC_LOG(8, kLogModule, "Participant failed to be added to server !!!");
    if (!participant->SetServer(server)) FC_LOG(8, kLogModule, "Server failed to be added to participant !!!");
}

// Offline is set while the relationships still exist, then they are torn down, then the collection
// entry goes. The local pointer keeps the object alive through all three steps. True means the
// participant was found.
bool Manager::DeleteParticipant(ParticipantKey key) {
    const auto participant = GetParticipant(key);
    if (!participant) return false;
    participant->SetStatus(clientstatus_t::Offline);
    participant->TearDownRelationships(*this);
    Participants().Remove(participant, false);
    return true;
}

bool Manager::ModifyParticipantStatus(ParticipantKey key, clientstatus_t status) {
    FC_LOG(8, kLogModule, "Manager::ModifyParticipantStatus( " << key << ", status=" << NumberOf(status) << " )");
    const auto participant = GetParticipant(key);
    if (!participant) {
        FC_LOG(4, kLogModule, "ModifyParticipantStatus() Participant is not registered with presence, id=" << key);
        return false;
    }
    // Offline is not stored as a lasting state: it deletes the participant, so later calls with
    // this key return false until it is added again.
    if (status == clientstatus_t::Offline) return DeleteParticipant(key);
    participant->SetStatus(status);
    return true;
}

// The result tells whether the participant exists, not whether the flag changed.
bool Manager::ModifyParticipantPotentiallyOffline(ParticipantKey key, bool offline) {
    const auto participant = GetParticipant(key);
    if (participant) participant->SetPotentiallyOffline(offline);
    return participant != nullptr;
}

bool Manager::SetParticipantDisplayName(ParticipantKey key, std::string_view displayName) {
    const auto participant = GetParticipant(key);
    if (!participant) {
        FC_LOG(16, kLogModule,
               "SetParticipantDisplayName() Participant is not registered with presence, id=" << key << "displayName="
                                                                                              << displayName);
        return false;
    }
    participant->SetDisplayName(displayName);
    FC_LOG(32, kLogModule, "SetParticipantDisplayName() id=" << key << " displayname=" << displayName);
    return true;
}

// Looks up the participant and runs the setter on it; for an unknown key the setter is not called
// and the result is false. The operation, label and value serve the log only, so the setter has to
// capture what it applies. The template is defined in this source file, so code that uses it
// belongs here as well.
template <class Value, class Setter>
bool Manager::SetOnParticipant(const char* operation, ParticipantKey key, const char* label, const Value& value,
                               Setter set) {
    const auto participant = GetParticipant(key);
    if (!participant) {
        FC_LOG(16, kLogModule, operation << "() Participant is not registered, id=" << key);
        return false;
    }
    set(*participant);
    FC_LOG(32, kLogModule, operation << "() id=" << key << ' ' << label << '=' << value);
    return true;
}

// Both events and mask reach the participant, but the log shows only the events. The lambda may
// capture by reference because SetOnParticipant() runs it before returning.
bool Manager::SetParticipantEvents(ParticipantKey key, Participant::TParticipantEvents events,
                                   Participant::TParticipantEvents mask) {
    FC_LOG(64, kLogModule, "SetParticipantEvents( " << key << ", " << events << " )");
    return SetOnParticipant("SetParticipantEvents", key, "events", events,
                            [&](Participant& participant) { participant.SetParticipantEvents(events, mask); });
}

// NumberOf() turns the enumerator into a number for the log; the participant receives the
// enumerator itself.
bool Manager::SetParticipantVox(ParticipantKey key, eVoxStatus_t vox) {
    FC_LOG(64, kLogModule, "SetParticipantVox( " << key << ", " << NumberOf(vox) << " )");
    return SetOnParticipant("SetParticipantVox", key, "vox", NumberOf(vox),
                            [&](Participant& participant) { participant.SetVoxStatus(vox); });
}

bool Manager::SetParticipantExternalConnectionStatus(ParticipantKey key, ExternalConnectionStatus status) {
    FC_LOG(64, kLogModule, "SetParticipantExternalConnectionStatus( " << key << ", " << NumberOf(status) << " )");
    return SetOnParticipant("SetParticipantExternalConnectionStatus", key, "status", NumberOf(status),
                            [&](Participant& participant) { participant.SetExternalConnectionStatus(status); });
}

bool Manager::SetParticipantRole(ParticipantKey key, Config::RoleKey role) {
    return SetOnParticipant("SetParticipantRole", key, "role", role,
                            [&](Participant& participant) { participant.SetRoleKey(role); });
}

std::shared_ptr<Participant> Manager::GetParticipant(ParticipantKey key) const {
    return Participants().LookupById(key);
}

std::shared_ptr<Participant> Manager::GetParticipant(IVPAddress address) const {
    return Participant::GetParticipant(Participants(), address);
}

// The collection is keyed by ParticipantKey, so a name has to be matched with a predicate. The
// comparison uses the name, not the display name.
std::shared_ptr<Participant> Manager::GetParticipantByName(std::string_view name) const {
    return Participants().FindIf([&](const Participant& participant) { return participant.GetName() == name; });
}

// One talking link is enough. A participant that is unknown or has no links gives an empty vector
// and therefore false.
bool Manager::IsTalking(ParticipantKey key) const {
    return std::ranges::any_of(LinksOf(key), &ParticipantConfLink::IsTalking);
}

}  // namespace Presence
