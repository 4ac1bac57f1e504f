/*
 * Joins a participant's record to its entry in the address list, its server and its conference
 * links. Setters and Merge change the record under the type's lock and call the hooks once that
 * lock is released, so a hook may read the participant again. Most hooks also need a server, so an
 * orphan takes new values silently. SetServer and AddConference build the relationships;
 * TearDownRelationships bars new ones, has the manager delete the links and leaves the server
 * last.
 */
#include "presence/items/participant.h"

#include <algorithm>
#include <array>

#include "foundation/log.h"
#include "presence/items/conference.h"
#include "presence/items/server.h"

namespace Presence {
namespace {

constexpr const char* kModule = "Collections";

// Decides only whether operator<< prints the role key.
bool HasRole(clienttype_t type) {
    using enum clienttype_t;
    return type == MasterStation || type == Beltpack || type == RemoteStation || type == SpeakerStation ||
           type == UserStation || type == BeltpackV2;
}

}  // namespace

Participant::Participant(const ParticipantKey& key, ParticipantData& data)
    : FcItem(key, data), clientType_(RetrieveTypeFromName(GetName())), listing_(GetIVPAddress(), key) {}

Participant::~Participant() {
    if (!conferenceLinks_.IsEmpty()) {
        FC_LOG(2, kModule, "~Participant() ALERT: Participant destruction while conferences still referenced");
    }
}

std::shared_ptr<Participant> Participant::GetParticipant(const ItemCollection<Participant>& participants,
                                                         IVPAddress address) {
    // The keys come sorted, so the first match has the lowest key. The list spans the whole
    // process, so a key may also belong to a participant of another collection, which the look-up
    // then misses.
    for (const auto key : AddressListing::KeysAt(address)) {
        // The listed participant may have left the collection, and another have taken its key.
        auto participant = participants.LookupById(key);
        if (participant && participant->GetIVPAddress() == address) return participant;
    }
    return nullptr;
}

std::string Participant::GetStatusString() const {
    static constexpr std::array kTexts{"Unknown", "OffLine",      "Initializing", "Connecting",
                                       "Online",  "Invisible",    "Away",         "BeRightBack",
                                       "Away",    "NotAvailable", "DoNotDisturb", "OnAir"};
    const auto status = NumberOf(GetStatus());
    // The table covers 0 to 11, so 11 gives "OnAir" and 12 gives "Undefined". Both 6 and 8 read
    // "Away".
    return status < kTexts.size() ? kTexts[status] : "Undefined";
}

auto Participant::GetParticipantEvents() const -> TParticipantEvents {
    return Read([](const Data& data) {
        // Stored bits 0x07 with vox status 2 give 0x04 | 0x02 = 0x06. One Read covers both values,
        // so they belong to the same state of the record.
        return (data.GetParticipantEvents() & ~kVoxEvents) | (NumberOf(data.GetVoxStatus()) & kVoxEvents);
    });
}

std::string Participant::GetKeyValue(std::string_view key) const {
    return Read([&](const Data& data) { return data.GetKeyValue(key); });
}

void Participant::SetDisplayName(std::string_view name) {
    // Write stands first in the condition, so the name is stored for an orphan too; only the hook
    // is skipped.
    if (Write(&Data::GetDisplayName, &Data::SetDisplayName, name) && GetServer()) OnDisplayNameChanged();
}

void Participant::SetIVPAddress(IVPAddress address) {
    Write(
        &Data::GetIVPAddress,
        [this](Data& data, IVPAddress changed) {
            // Record and listing change under one hold of the type's lock. Moving the listing
            // afterwards would let two concurrent calls leave it at a different address than the
            // record.
            data.SetIVPAddress(changed);
            listing_.MoveTo(changed);
        },
        address);
}

void Participant::SetStatus(clientstatus_t status) {
    if (Write(&Data::GetStatus, &Data::SetStatus, status) && GetServer()) OnStatusChanged();
}

void Participant::SetVoxStatus(eVoxStatus_t vox) {
    if (Write(&Data::GetVoxStatus, &Data::SetVoxStatus, vox) && GetServer()) OnParticipantEvents();
}

void Participant::SetParticipantEvents(TParticipantEvents events, TParticipantEvents mask) {
    const bool changed = Modify([&](Data& data) {
        const auto stored = data.GetParticipantEvents();
        if ((stored & mask) == events) return false;
        // With 0x47 stored, events 0x08 and mask 0x3C, the masked part 0x04 differs from 0x08, so
        // 0x08 | 0x43 = 0x4B is stored. Had it been equal, nothing would be written and no hook
        // called.
        data.SetParticipantEvents(events | (stored & ~mask));
        return true;
    });
    if (changed && GetServer()) OnParticipantEvents();
}

void Participant::SetExternalConnectionStatus(ExternalConnectionStatus status) {
    if (Write(&Data::GetExternalConnectionStatus, &Data::SetExternalConnectionStatus, status) && GetServer()) {
        OnExternalConnectionStatus();
    }
}

void Participant::SetPotentiallyOffline(bool offline) {
    if (Write(&Data::IsPotentiallyOffline, &Data::SetPotentiallyOffline, offline) && GetServer()) OnStatusChanged();
}

bool Participant::Merge(ParticipantData& update) {
    bool statusChanged = false;
    bool displayNameChanged = false;
    bool eventsChanged = false;
    const bool accepted = Modify([&](Data& data) {
        // Read directly because the lock is already held here; GetServer would try to take it
        // again.
        const bool hasServer = server_ != nullptr;
        // The comparisons must precede data.Merge, which overwrites the old values. A change of
        // the potentially offline flag counts even for an orphan, unlike the others.
        statusChanged = (hasServer && update.GetStatus() != data.GetStatus()) ||
                        update.IsPotentiallyOffline() != data.IsPotentiallyOffline();
        displayNameChanged = hasServer && update.GetDisplayName() != data.GetDisplayName();
        eventsChanged = hasServer && (update.GetVoxStatus() != data.GetVoxStatus() ||
                                      update.GetParticipantEvents() != data.GetParticipantEvents());
        if (!data.Merge(update)) return false;
        // Has to follow the merge, as it lists the participant under the address just taken over.
        listing_.MoveTo(data.GetIVPAddress());
        return true;
    });
    // A refused merge may have set the flags above, so it must return before they are used.
    if (!accepted) return false;

    if (statusChanged) OnStatusChanged();
    if (displayNameChanged) OnDisplayNameChanged();
    if (eventsChanged) OnParticipantEvents();
    return true;
}

bool Participant::SetServer(const std::shared_ptr<Server>& server) {
    auto previous = server;  // Released outside the lock.
    {
        std::unique_lock lock{GetItemLock()};
        // Checked under the same lock as the swap, so no server can slip in once SetTearingDown
        // has run. Null still passes, which LeaveServer needs.
        if (server && tearingDown_) return false;
        server_.swap(previous);
    }
    // Hooks run for a server but not for null, and also when the same server is set again.
    if (server) {
        OnServerSet();
        OnStatusChanged();
    }
    return true;
}

void Participant::LeaveServer() {
    // The local pointer keeps the server alive during the call. The participant must itself be
    // held by a shared_ptr, or shared_from_this throws.
    if (const auto server = GetServer()) server->RemoveParticipant(shared_from_this());
    SetServer(nullptr);
}

bool Participant::AddConference(const std::shared_ptr<ParticipantConfLink>& link) {
    FC_LOG(16, kModule, "AddConference" << link->GetKey().conference << " to " << GetKey());
    if (!conferenceLinks_.Add(link, true)) {
        FC_LOG(4, kModule, "m_ParticipantConfLinks.Add() failed, collection closed");
        return false;
    }
    OnConferenceLinkAdded(link);
    return true;
}

bool Participant::RemoveConference(const std::shared_ptr<ParticipantConfLink>& link) {
    FC_LOG(16, kModule, "RemoveConference" << link->GetKey().conference << " to " << GetKey());
    // Comes before the removal, so the hook still finds the link in the collection; Conference
    // does it the other way round.
    OnConferenceLinkRemoval(link);
    return conferenceLinks_.Remove(link, false);
}

bool Participant::TearDownRelationships(ItemOwner& manager) {
    // Must come first: from here on SetServer refuses a new server, so none can be attached
    // between the deletions and LeaveServer.
    SetTearingDown();
    const bool allLeft =
        conferenceLinks_.TearDown([&](const auto& link) { return manager.DeleteParticipantConfLink(link); });
    // Its result is dropped; the return value speaks only of the links in the collection.
    manager.DeleteIncompleteParticipantConfLink(GetKey());
    FC_LOG(8, kModule, "TearDownRelationships() " << (GetServer() ? "removing server pointer" : "NO server set"));
    LeaveServer();
    return allLeft;
}

bool Participant::HasExternalConferenceEvent(ParticipantConfLink::TConferenceEvents mask) const {
    // Walks a copy of the links, so changes to the collection meanwhile do not disturb it. A link
    // whose conference is not set is skipped.
    return std::ranges::any_of(conferenceLinks_.Snapshot(), [&](const auto& link) {
        const auto conference = link->GetConference();
        return conference && conference->HasEventOnOtherParticipants(GetKey(), mask);
    });
}

std::string ParticipantEventsStr(Participant::TParticipantEvents events) {
    static constexpr std::array kPins{
        " 1-GPI:", " 2-GPI:", " 3-GPI:", " 4-GPI:", " 1-GPO:", " 2-GPO:", " 3-GPO:", " 4-GPO:"};
    std::string text = "{";
    if (const auto vox = events & Participant::kVoxEvents) text += " V:" + std::to_string(vox);
    for (std::size_t pin = 0; pin < kPins.size(); ++pin) {
        // The GPO bits follow the GPI bits directly, so one shift serves both: pin 0 tests 0x04,
        // pin 4 tests 0x40 and pin 7 tests 0x200. The table must keep that order. Events 0x46 give
        // "{ V:2 1-GPI:1 1-GPO:1 }".
        if (events & (Participant::kGpi1Event << pin)) text.append(kPins[pin]).append("1");
    }
    return text + " }";
}

std::ostream& operator<<(std::ostream& out, const Participant& participant) {
    out << '[' << participant.GetKey() << " name=" << participant.GetName() << " dname=" << participant.GetDisplayName()
        << " ivp=" << participant.GetIVPAddress() << " status=" << GetUserStatusStr(participant.GetStatus())
        << " type=" << GetUserTypeStr(participant.GetClientType())
        << " vox=" << GetVoxStatusStr(participant.GetVoxStatus());
    // Tests the stored bits, without the vox status merged in: a vox status alone, already printed
    // above, adds no events part.
    if (participant.Read(&ParticipantData::GetParticipantEvents) != 0) {
        out << " events=" << ParticipantEventsStr(participant.GetParticipantEvents());
    }
    if (HasRole(participant.GetClientType())) out << " role=" << participant.GetRoleKey().id;
    if (participant.IsPotentiallyOffline()) out << " potentiallyOffline=true";
    if (const auto status = participant.GetExternalConnectionStatus(); status != ExternalConnectionStatus::Unknown) {
        out << " estatus=" << ExternalConnectionStatusStr(status);
    }
    if (const auto pairs = participant.GetKeyValues(); pairs != "{}") out << " kvp=" << pairs;
    if (!participant.GetServer()) out << " ORPHAN";
    return out << " ]";
}

}  // namespace Presence
