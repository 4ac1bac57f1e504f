/*
 * Links conferences to programs and holds the IFB dim level of each link. Both public link methods
 * go through AddConfConfLinkImpl(), which updates an existing link or stores a new one and wires
 * it to its two conferences. A program is itself looked up as a Conference. Deletion tears the
 * link down before removing it from the collection.
 */
#include "foundation/log.h"
#include "presence/manager/manager.h"

namespace Presence {

std::shared_ptr<ConfConfLink> Manager::LinkConferences(const ConferenceConfLinkKey& key, int ifbDimLevel) {
    return AddConfConfLinkImpl(key, ifbDimLevel, false);
}

// Also stores the link when the conference or the program is not known yet; LinkConferences()
// returns nullptr in that case.
std::shared_ptr<ConfConfLink> Manager::LinkConferencesWithIncomplete(const ConferenceConfLinkKey& key,
                                                                     int ifbDimLevel) {
    return AddConfConfLinkImpl(key, ifbDimLevel, true);
}

// An existing link is handled before the check for missing ends, so its dim level can be changed
// even if the conference or program is absent and incompleteAllowed is false.
std::shared_ptr<ConfConfLink> Manager::AddConfConfLinkImpl(const ConferenceConfLinkKey& key, int ifbDimLevel,
                                                           bool incompleteAllowed) {
    FC_LOG(32, kLogModule, "LinkConferences" << key << " ifb:" << ifbDimLevel);
    const auto conference = GetConference(key.conference);
    if (auto known = GetConfConfLink(key)) {
        FC_LOG(16, kLogModule, "Manager::AddConfConfLink(): returning existing conf-conf link...");
        known->SetIFBDimLevel(ifbDimLevel);
        // The conference can be null here, because a link may have been stored before its
        // conference existed.
        if (conference) conference->UpdateProgramAndIfbStatus();
        return known;
    }

    ConferenceConfLinkData data{ifbDimLevel};
    const auto program = GetConference(key.program);
    // A record stored on this path is not wired, as at least one end is missing.
    if (!conference || !program) return incompleteAllowed ? ConfConfLinks().AddOrUpdate(key, data) : nullptr;

    auto link = ConfConfLinks().AddOrUpdate(key, data);
    if (!link) {
        FC_LOG(16, kLogModule, "AddConfConfLink(): Failed to instantiate a new ConfConfLink object");
        return nullptr;
    }
    FC_LOG(32, kLogModule, "AddConfConfLink(): Created Conf-Conf link(" << key << " )");
    // When wiring fails, DidAddConfConfLink() has already torn the link down, so only the
    // collection entry is left to remove.
    if (DidAddConfConfLink(link, conference, program)) return link;
    if (!ConfConfLinks().Remove(link, false)) {
        FC_LOG(2, kLogModule, "AddConfConfLink(): Failed to remove the link that could not be wired" << key);
    }
    return nullptr;
}

// The link is registered through AddConference() on both the conference and the program. The chain
// stops at the first failure, and the teardown undoes the steps that had already succeeded.
bool Manager::DidAddConfConfLink(const std::shared_ptr<ConfConfLink>& link,
                                 const std::shared_ptr<Conference>& conference,
                                 const std::shared_ptr<Conference>& program) {
    if (link->SetConference(conference) && link->SetProgram(program) && conference->AddConference(link) &&
        program->AddConference(link)) {
        return true;
    }
    link->TearDownRelationships();
    FC_LOG(4, kLogModule, "DidAddConfConfLink() mutual references could not be established");
    return false;
}

bool Manager::UnlinkConferences(const ConferenceConfLinkKey& key) {
    FC_LOG(32, kLogModule, "UnlinkConferences(" << key << " )");
    return DeleteConfConfLink(key);
}

bool Manager::DeleteConfConfLink(const ConferenceConfLinkKey& key) {
    FC_LOG(32, kLogModule, "DeleteConfConfLink(" << key << " )");
    return DeleteConfConfLink(GetConfConfLink(key));
}

// False means either that there was no link or that the collection did not remove it. In the
// second case the link has already lost its relationships.
bool Manager::DeleteConfConfLink(const std::shared_ptr<ConfConfLink>& link) {
    if (!link) {
        FC_LOG(16, kLogModule, "DeleteConfConfLink(): No link for Conferences, returning...");
        return false;
    }
    link->TearDownRelationships();
    if (ConfConfLinks().Remove(link, false)) return true;
    FC_LOG(2, kLogModule, "DeleteConfConfLink(): Failed to remove IvpConfConfLink from IVPConfConfLinks");
    return false;
}

std::shared_ptr<ConfConfLink> Manager::GetConfConfLink(const ConferenceConfLinkKey& key) const {
    FC_LOG(32, kLogModule, "Manager::GetConfConfLink(" << key << " )");
    return ConfConfLinks().LookupById(key);
}

// Goes through a snapshot of all links and picks those whose key names the program, so one call
// sets the same level for each conference linked to it. No match means no change.
void Manager::SetLinkConferencesIfb(ProgramKey program, int ifbDimLevel) {
    for (const auto& link : ConfConfLinks().Snapshot()) {
        if (link->GetKey().program == program) link->SetIFBDimLevel(ifbDimLevel);
    }
}

}  // namespace Presence
