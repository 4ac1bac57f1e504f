/*
 * Adds, finds and deletes conferences and programs, which share one collection and are told apart
 * by their key. Adding looks the key up first, so a known conference is renamed and a new one is
 * created and then announced through DidAddConference. The deleting calls all end in the
 * DeleteConference overload that takes a pointer, which checks the conference, tears down its
 * relations and only then removes it from the collection.
 */
#include "foundation/log.h"
#include "presence/manager/manager.h"

namespace Presence {

std::shared_ptr<Conference> Manager::AppendConference(ConferenceKey key, std::string_view name) {
    FC_LOG(32, kLogModule, "AppendConference(" << key << ", " << name << " )");
    if (auto conference = GetConference(key)) {
        conference->SetName(name);
        return conference;
    }
    FC_LOG(key.IsProgram() ? 4 : 32, kLogModule, "AddConference:" << key << " name:" << name);
    return AddConference(key, name);
}

std::shared_ptr<Conference> Manager::AddConference(ConferenceKey key, std::string_view name) {
    // Repeats the look-up of AppendConference because this method is also called directly. A known
    // conference is only renamed, so DidAddConference does not run for it a second time.
    if (auto known = GetConference(key)) {
        FC_LOG(16, kLogModule,
               "AddConference(): Conference('" << known->GetName() << "') already exists, returning pointer");
        known->SetName(name);
        return known;
    }

    ConferenceData data{name};
    auto conference = Conferences().AddOrUpdate(key, data);
    if (!conference) {
        FC_LOG(2, kLogModule, "AddConference(): Failed to instantiate new conference(" << key << ")");
        return nullptr;
    }
    FC_LOG(32, kLogModule, "AddConference(): Conference(" << key << ", '" << name << "' ) added");
    // Comes after AddOrUpdate has succeeded, so an override can already look the conference up by
    // its key.
    DidAddConference(conference);
    return conference;
}

bool Manager::DeleteConference(ConferenceKey key, bool force) {
    const auto conference = GetConference(key);
    if (!conference) FC_LOG(16, kLogModule, "DeleteConference(" << key << " ) conference already deleted!");
    // An unknown key passes null on, which the other overload turns into false.
    return DeleteConference(conference, force);
}

bool Manager::DeleteConference(const std::shared_ptr<Conference>& conference, bool force) {
    if (!conference) return false;
    constexpr const char* kPrefix = "DeleteConference(FCSharedPtr<Conference>) id=";
    const auto key = conference->GetKey();
    FC_LOG(32, kLogModule, kPrefix << key << " force=" << force);

    // Without `force`, one remaining link of either kind is enough to refuse, and so is a
    // permanent key on an empty conference. With `force`, both checks are skipped and the teardown
    // has to deal with the links.
    if (!force && (!conference->ParticipantLinks().IsEmpty() || conference->HasConferenceConfLinks())) {
        FC_LOG(32, kLogModule, kPrefix << key << " conference is NOT empty and cannot be deleted (force flag not set)");
        return false;
    }
    if (!force && Conference::IsPermanent(key)) {
        FC_LOG(32, kLogModule, kPrefix << key << " conference is static, can only be force removed.");
        return false;
    }
    // Relations go before the collection entry. If the teardown fails, the conference stays in the
    // collection, where it can still be found and deleted again.
    if (!conference->TearDownRelationships(*this)) {
        FC_LOG(2, kLogModule, kPrefix << key << " failed TearDownRelationships().");
        return false;
    }
    if (key.IsProgram()) FC_LOG(4, kLogModule, "Removing program " << key);
    return Conferences().Remove(conference, force);
}

bool Manager::RemoveConference(ConferenceKey key) {
    FC_LOG(16, kLogModule, "RemoveConference()" << key);
    return DeleteConference(key, true);
}

void Manager::DeleteCallConferences() {
    auto calls = Conferences().Snapshot();
    // Drops the names without a dot from the list, so what remains is to be deleted: "A.B" stays
    // in it, "Lobby" does not. Working on a snapshot lets the loop below remove entries from the
    // collection while it iterates.
    std::erase_if(calls, [](const auto& conference) { return conference->GetName().find('.') == std::string::npos; });
    FC_LOG(8, kLogModule, "Manager::DeleteCallConferences() - deleting " << calls.size() << " CALL conferences !!!");
    for (const auto& call : calls) {
        FC_LOG(16, kLogModule, "Manager::DeleteCallConferences() - deleting '" << call->GetName() << "'");
        DeleteConference(call, true);
    }
}

std::shared_ptr<Conference> Manager::GetConference(ConferenceKey key) const {
    return Conferences().LookupById(key);
}

std::shared_ptr<Conference> Manager::GetConferenceByName(std::string_view name,
                                                         ConferenceKey::ConferenceType type) const {
    // The type has to match as well as the name, so a conference of another type with the same
    // name is passed over.
    return Conferences().FindIf([&](const Conference& conference) {
        return conference.GetKey().IsOfType(type) && conference.GetName() == name;
    });
}

}  // namespace Presence
