/// A presence model whose items write their hooks into a journal.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "presence/base/key_json.h"
#include "presence/manager/manager.h"

using Lines = std::vector<std::string>;

/// Lines such as "Participant 1a status". The writing thread's alone.
inline Lines journal;
// Rises in the Journalled constructor and falls in its destructor, so zero means that no item is
// left. It is atomic, unlike the journal, so items may be built or destroyed on other threads.
inline std::atomic<int> liveItems = 0;

/// Runs inside every hook, when set.
inline std::function<void()> duringHook;

// The exchange leaves the journal empty, so a call returns just the lines written since the call
// before it.
inline Lines TakeJournal() {
    return std::exchange(journal, {});
}

template <class T>
std::string Printed(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Sits between a model item and its test class, adding the live count and Note(). GetKey() needs
// the this-> because Base is a template parameter.
template <class Base>
struct Journalled : Base {
    // Counts after Base is built: if Base's constructor throws, nothing is added, and the
    // destructor that would subtract does not run either.
    Journalled(const typename Base::Key& key, typename Base::Data& data) : Base(key, data) { ++liveItems; }
    ~Journalled() override { --liveItems; }

    // Writes the line before it runs duringHook, so a callback that takes the journal finds the
    // current hook in it. A callback that makes the model raise another of these hooks is entered
    // again from inside itself.
    void Note(const char* hook) const {
        journal.push_back(std::string{Base::GetTypeName()} + ' ' + Presence::KeyText(this->GetKey()) + ' ' + hook);
        if (duringHook) duringHook();
    }
};

using MemberLink = std::shared_ptr<Presence::ParticipantConfLink>;
using ProgramLink = std::shared_ptr<Presence::ConfConfLink>;

struct TestServer final : Journalled<Presence::Server> {
    using Journalled::Journalled;
    void OnNameChanged() override { Note("name"); }
    void OnStatusChanged() override { Note("status"); }
    void OnIVPAddressChanged() override { Note("ivp"); }
    void OnIPAddressChanged() override { Note("ip"); }
    void OnPotentiallyOfflineChanged() override { Note("potentially offline"); }
};

struct TestParticipant final : Journalled<Presence::Participant> {
    using Journalled::Journalled;
    void OnStatusChanged() override { Note("status"); }
    void OnDisplayNameChanged() override { Note("display name"); }
    void OnParticipantEvents() override { Note("events"); }
    void OnExternalConnectionStatus() override { Note("external"); }
    void OnConferenceLinkAdded(const MemberLink&) override { Note("joined"); }
    void OnConferenceLinkRemoval(const MemberLink&) override { Note("leaving"); }
    void OnServerSet() override { Note("server"); }
};

struct TestConference final : Journalled<Presence::Conference> {
    using Journalled::Journalled;
    void OnNameAndStatusChanged() override { Note("name and status"); }
    void OnStatusChanged() override { Note("status"); }
    void OnNameChanged() override { Note("name"); }
    void OnTearDown() override { Note("torn down"); }
    // The journal tells programs from members only on arrival; "left" is written for both.
    void OnParticipantLinkAdded(const MemberLink&, bool isProgram) override { Note(isProgram ? "listener" : "member"); }
    void OnParticipantLinkRemoved(const MemberLink&) override { Note("left"); }
    void OnConferenceLinkAdded(const ProgramLink&) override { Note("linked"); }
    void OnConferenceLinkRemoved(const ProgramLink&) override { Note("unlinked"); }
};

struct TestMemberLink final : Journalled<Presence::ParticipantConfLink> {
    using Journalled::Journalled;
    void OnStatusChanged() override { Note("status"); }
    // The new volume is not in the line, so a test that cares about it has to read it from the
    // link.
    void OnVolumeChanged(std::uint16_t) override { Note("volume"); }
    void OnMuteChanged() override { Note("mute"); }
    void OnIFBDimLevelChanged() override { Note("dim"); }
    void OnCallIndicationChanged() override { Note("call"); }
    void OnRMKIndication() override { Note("rmk"); }
    void OnConferenceEvents() override { Note("events"); }
    void OnCompletion() override { Note("complete"); }
};

struct TestProgramLink final : Journalled<Presence::ConfConfLink> {
    using Journalled::Journalled;
    void OnIFBDimLevelChanged() override { Note("dim"); }
};

// Gives the base a factory for each item type, so the items that the manager makes are the
// journalling ones. The using declarations let tests reach the named base members directly.
struct TestManager final : Presence::Manager {
    TestManager()
        : Manager({Presence::CreateCollectionOf<Presence::Server, TestServer>,
                   Presence::CreateCollectionOf<Presence::Participant, TestParticipant>,
                   Presence::CreateCollectionOf<Presence::Conference, TestConference>,
                   Presence::CreateCollectionOf<Presence::ParticipantConfLink, TestMemberLink>,
                   Presence::CreateCollectionOf<Presence::ConfConfLink, TestProgramLink>}) {}

    using Manager::ConfConfLinks;
    using Manager::Conferences;
    using Manager::ParticipantConfLinks;
    using Manager::Participants;
    using Manager::Servers;

    std::string Inventory(eInventoryFormat format) const {
        std::ostringstream text;
        PrintInventoryOn(text, false, format);
        return text.str();
    }
};

/// Every test ends by checking that the manager took all its items with it.
struct ModelFixture : testing::Test {
    // The initializer of model runs before this body, although it stands last in the class, so the
    // manager exists by now.
    ModelFixture() { model->CreateCollections(); }

    // The callback goes first, because hooks raised while the manager is destroyed could otherwise
    // run it after the locals it captured are gone. The journal is cleared after the reset to drop
    // lines written during it. A shared pointer to an item kept in a fixture member would still
    // hold the count above zero here.
    void TearDown() override {
        duringHook = nullptr;
        model.reset();
        journal.clear();
        EXPECT_EQ(liveItems, 0);
    }

    /// Server n is at 1:2:n:0 and 10.0.0.n.
    bool Online(std::uint16_t server) const {
        // The number also ends the dotted address, so it must stay at 255 or below for that text
        // to be a valid IPv4 address.
        IVPAddress address{1, 2, server, 0};
        return model->ServerOnline("10.0.0." + std::to_string(server), address, "v1", "router",
                                   Presence::ServerKey{server});
    }

    // The address shares its first three parts with Online(server) and ends in the key's id: id
    // 0x1a on server 3 gives 1:2:3:26. The cast keeps 16 bits, so ids 65536 apart would get the
    // same address.
    bool LogIn(Presence::ParticipantKey key, std::uint16_t server, const char* name = "client_ivr.bp.1") const {
        return model->LoginParticipant({1, 2, server, static_cast<std::uint16_t>(key.id)}, key, name, "Ann");
    }

    // Held by pointer so that TearDown can destroy it before counting the items, not along with
    // the fixture.
    std::unique_ptr<TestManager> model = std::make_unique<TestManager>();
};
