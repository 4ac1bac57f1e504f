/*
 * Checks the presence model from the bottom up: keys, addresses and enum texts first, then single
 * items, then the collections that hold them. Records go in as JSON through Update and come out
 * through Json, so one string can stand for a whole item. The fixture's journal gathers the change
 * reports; tests empty it with TakeJournal after their setup, so that the next call returns just
 * the lines of the step under test. Two of the collection tests use a second thread to check what
 * the lock lets through.
 */
#include <future>

#include "foundation/json/json.h"
#include "foundation/logging/log_throttle.h"
#include "model_fixture.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"
#include "support/wait.h"

using namespace Presence;

namespace {

using Items = ModelFixture;
using Conferences = CollectionOf<Conference, TestConference>;

// False means either that the text did not parse or that the item refused the record.
template <class Item>
bool Update(Item& item, std::string_view json) {
    JSONDocument document;
    return JSONParse(document, json) && item.Deserialize(document);
}

// The result keeps the order in which members are written, so expected strings must list them in
// that order too.
template <class Item>
std::string Json(const Item& item) {
    JSONDocument document{rapidjson::kObjectType};
    item.SerializeWithoutType(document, document.GetAllocator());
    return JSONToString(document, false);
}

// Gives null when the collection refuses the item, as for id 0. With an id already stored, the
// name is merged into the existing conference.
std::shared_ptr<Conference> Add(Conferences& conferences, std::uint32_t id, const char* name = "Studio") {
    ConferenceData data{name};
    return conferences.AddOrUpdate(ConferenceKey{id}, data);
}

// The cases sit on both sides of each border: 0x8FFF is the last conference id, 0x9000 to 0xFFFF
// are private, and programs start at 0x10000. Zero is a kind of its own.
TEST(Keys, TheRangeOfAConferenceIdGivesItsKind) {
    const std::tuple<std::uint32_t, int, const char*> cases[] = {
        {0, -1, " null-key[ 0 ]"},        {0x8FFF, 1, " conf-key[ 8fff ]"},   {0x9000, 2, " priv-key[ 9000 ]"},
        {0xFFFF, 2, " priv-key[ ffff ]"}, {0x10000, 3, " prog-key[ 10000 ]"}, {0xFFFFFFFF, 3, " prog-key[ ffffffff ]"},
    };
    for (const auto& [id, type, text] : cases) {
        EXPECT_EQ(static_cast<int>(ConferenceKey{id}.GetType()), type) << id;
        EXPECT_EQ(Printed(ConferenceKey{id}), text);
    }
    EXPECT_EQ(ParticipantKey{0x1A2B}.hex(3), " part-key[ 00001a2b ]");
}

// The key takes whatever id it is given and reports a wrong one only in the log. Both bad ids fail
// the range check, but just one of them also gives the conversion line.
TEST(Keys, AProgramIdOfTheWrongRangeIsLoggedAndKept) {
    ManualClock clock;
    LogCapture log;
    EXPECT_EQ(ProgramKey{0x10000}.id, 0x10000U);
    EXPECT_EQ(log.Text(), "");
    for (const auto id : {1U, 0xFFFFU}) {
        clock.Advance(LogThrottle::kPeriod);  // So that each key's line is written.
        EXPECT_EQ(ProgramKey{id}.id, id);
    }
    EXPECT_EQ(log.Count("IsUnassigned() || IsProgram()"), 2);
    EXPECT_EQ(log.Count("Converted StaticConferenceKey as ProgramKey"), 1);
}

// The key starts as 7-7 to show which halves a failed read has touched. Without a dash nothing is
// written; "-5" stops after storing 0 for the conference; "12-zz" stores both halves, the second
// as 0. A caller must not use the key after false.
TEST(Keys, ALinkKeyIsReadFromTwoHexadecimalIds) {
    const std::tuple<std::string, bool, std::uint32_t, std::uint32_t> cases[] = {
        {"12-10001", true, 0x12, 0x10001}, {"12", false, 7, 7}, {"-5", false, 0, 7}, {"12-zz", false, 0x12, 0}};
    for (const auto& [text, ok, conference, program] : cases) {
        JSONDocument object;
        ASSERT_TRUE(JSONParse(object, R"({"id":")" + text + "\"}"));
        ConferenceConfLinkKey key{ConferenceKey{7}, ConferenceKey{7}};
        EXPECT_EQ(ConfConfLink::ExtractKey(object, key), ok) << text;
        EXPECT_EQ(std::pair(key.conference.id, key.program.id), std::pair(conference, program)) << text;
    }
}

// Text needs exactly four groups, or the whole address is zero. Within four groups, an empty or
// unreadable one counts as 0, and a long one keeps its low 16 bits: 12345 becomes 2345.
TEST(Types, AddressesAreReadFromTextAndBytes) {
    const std::pair<std::string_view, const char*> cases[] = {{"7fff:ffff:ff00:0", "7fff:ffff:ff00:0"},
                                                              {"1:2:3", "0:0:0:0"},
                                                              {"1::2:3:4", "0:0:0:0"},
                                                              {":1:2:3", "0:1:2:3"},
                                                              {"12345:0:x:1", "2345:0:0:1"},
                                                              {"", "0:0:0:0"}};
    for (const auto& [text, printed] : cases) EXPECT_EQ(Printed(IVPAddress{text}), printed) << text;

    // Bytes fill the value from the top. The ninth is ignored, and three bytes leave the rest
    // zero.
    const std::uint8_t bytes[] = {0xAB, 0xCD, 0xEF, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(IVPAddress{std::span{bytes}}.value, 0xABCDEF0405060708U);
    EXPECT_EQ(Printed(IVPAddress{std::span{bytes}.first(3)}), "abcd:ef00:0:0");
}

// The name must begin with the prefix, and the part after it is matched with regard to case. Empty
// parts are skipped, as the double dot shows. Everything else gives 0.
TEST(Types, TheClientTypeFollowsFromTheName) {
    const std::pair<const char*, std::uint32_t> cases[] = {{"client_ivr.bp.0000002a", 11},
                                                           {"client_ivr..bpv2.x", 18},
                                                           {"client_ivr.rktpx", 24},
                                                           {"client_ivr.BP.1", 0},
                                                           {"client_ivr.", 0},
                                                           {"client_ivr", 0},
                                                           {".client_ivr.ms", 0},
                                                           {"", 0}};
    for (const auto& [name, type] : cases) EXPECT_EQ(NumberOf(RetrieveTypeFromName(name)), type) << name;
}

TEST(Types, AnyValueOffTheWireHasAText) {
    constexpr std::uint32_t kHighest = 0xFFFFFFFF;
    EXPECT_STREQ(GetConfRequestStr(confrequest_t{kHighest}), "REQUEST_UNKNOWN");
    EXPECT_STREQ(GetVoxStatusStr(eVoxStatus_t{3}), "unknown");
    EXPECT_STREQ(GetUserStatusStr(clientstatus_t{12}), "STATUS_UNKNOWN");
    EXPECT_STREQ(GetUserTypeStr(clienttype_t{4}), "TYPE_UNKNOWN");
    EXPECT_EQ(ExternalConnectionStatusStr(ExternalConnectionStatus{13}), "Unkown code 13");
    for (const int value : {-3, 12}) EXPECT_EQ(ConvertValueToEnumClientStatus(value), clientstatus_t::Unknown);
}

// With version 5 stored, 4 is refused and logged, 5 is refused silently, and 6 is applied. A
// version of 0 is applied too, and the stored version then becomes 0.
TEST_F(Items, LateVersionsAreRefused) {
    const std::tuple<int, bool, int> cases[] = {{4, false, 1}, {5, false, 0}, {6, true, 0}, {0, true, 0}};
    for (const auto& [version, applies, logged] : cases) {
        SCOPED_TRACE(version);
        const auto conference = model->AddConference(ConferenceKey{1}, "Old");
        // The rounds share one model, so the round after version 6 finds a newer item. This call
        // lets version 5 be accepted again.
        conference->PrepareForOwnershipTransfert();
        ASSERT_TRUE(Update(*conference, R"({"dver":5,"name":"Old"})"));
        TakeJournal();

        LogCapture log;
        Update(*conference, R"({"name":"New","dver":)" + std::to_string(version) + "}");
        EXPECT_EQ(conference->GetName(), applies ? "New" : "Old");
        EXPECT_EQ(conference->GetDataVersion(), applies ? version : 5);
        EXPECT_EQ(TakeJournal(), applies ? Lines{"Conference 1 name"} : Lines{});
        EXPECT_EQ(log.Count("late version mismatch: 5, "), logged);
    }
}

TEST_F(Items, RecordsSurviveJsonAndIncompleteOnesChangeNothing) {
    Online(1);
    LogIn(ParticipantKey{1}, 1);
    // Loads the record, expects the same text back, then renames one required member at a time and
    // expects a refusal that leaves the item as it was.
    const auto check = [](const auto& item, const std::string& json, std::string_view mandatory) {
        EXPECT_TRUE(Update(*item, json));
        EXPECT_EQ(Json(*item), json);
        for (const auto member : {mandatory, std::string_view{"dver"}}) {
            auto broken = json;
            // Version 0 is accepted whatever version is stored, so the refusal below can only come
            // from the renamed member.
            broken.replace(broken.find("\"dver\":9"), 8, "\"dver\":0");
            broken[broken.find(member)] = 'X';
            EXPECT_FALSE(Update(*item, broken)) << broken;
            EXPECT_EQ(Json(*item), json);
        }
    };
    // Conference 5 does not exist here, so this link has only its participant end.
    const auto link = model->JoinConferenceWithImcomplete({ParticipantKey{1}, ConferenceKey{5}}, confrequest_t::Listen);
    TakeJournal();

    check(model->GetParticipant(ParticipantKey{1}),
          R"({"id":1,"dver":9,"name":"n","dname":"d","ivp":"ff","status":6,"po":true,"role":7,"kvp":{"B":"1","a":"x"},)"
          R"("vox":2,"events":4,"ecs":3})",
          "status");
    check(link, R"({"id":"1-5","dver":9,"status":2,"call":true,"ifbDim":-5,"rmk":true,"events":3})", "rmk");
    check(model->GetServerFromId(ServerKey{1}),
          R"({"id":1,"dver":9,"name":"n","appVersion":"2","ivp":"0","ip":"h","udpPort":70000,"kvp":{"k":"v"}})",
          "udpPort");
    // Each item reports once, from the first load; the refused records add no lines.
    EXPECT_EQ(TakeJournal(), (Lines{"Participant 1 status", "Participant 1 display name", "Participant 1 events",
                                    "ParticipantConfLink 1-5 status", "ParticipantConfLink 1-5 dim",
                                    "ParticipantConfLink 1-5 call", "ParticipantConfLink 1-5 rmk",
                                    "ParticipantConfLink 1-5 events", "Server 1 name", "Server 1 status"}));
    EXPECT_TRUE(model->GetParticipant(IVPAddress{0xFF})) << "found at its new address";
    EXPECT_FALSE(model->GetParticipant(IVPAddress{1, 2, 1, 1}));
}

// Ann goes through the loop twice and the second pass must change nothing. Her version rises by 2,
// for status and vox; setting an absent key to an empty value does not count.
TEST_F(Items, ASetterCountsAndReportsOnlyAChange) {
    Online(1);
    LogIn(ParticipantKey{1}, 1);
    const auto ann = model->GetParticipant(ParticipantKey{1});
    const auto orphan = model->AddParticipant(ParticipantKey{2}, "n", "d", IVPAddress{2}, nullptr);
    const auto version = ann->GetDataVersion();
    TakeJournal();

    for (const auto& participant : {ann, ann, orphan}) {
        participant->SetStatus(clientstatus_t::Away);
        participant->SetVoxStatus(eVoxStatus_t::Voice);
        participant->SetKeyValue("absent", "");
    }
    EXPECT_EQ(TakeJournal(), (Lines{"Participant 1 status", "Participant 1 events"}));
    EXPECT_EQ(ann->GetDataVersion(), version + 2);

    // 0x45 loses its lowest two bits, which leaves 0x44, and the vox value 2 set above fills them
    // again: 0x46.
    ann->SetParticipantEvents(0x45, 0x04);
    EXPECT_EQ(ann->GetParticipantEvents(), 0x46U) << "bits outside the mask are set too; the lowest two are the vox";
}

TEST_F(Items, ReadersGetInWhileAWriterRunsItsMergeHooks) {
    Conferences conferences;
    Add(conferences, 1);
    std::string seen;
    // Set after the first Add, so that only the merge runs it. It reads on the writing thread and
    // on another one; if the collection were still locked for writing, get() would never return.
    duringHook = [&] {
        const auto read = [&] { return conferences.LookupById(ConferenceKey{1})->GetName(); };
        seen = read() + std::async(std::launch::async, read).get();
    };
    Add(conferences, 1, "New");
    EXPECT_EQ(seen, "NewNew");
}

// The listener writes each report as key:change, and the string at the end is the full trace. The
// first four conferences are added before it registers and so leave no entry.
TEST_F(Items, ACollectionKeepsStaticConferencesAndReportsItsChanges) {
    struct Listener : Conferences::CollectionNotificationDelegate {
        void OnCollectionChanged(eCollectionChanged change, const Conferences::Pointer& item) override {
            changes += KeyText(item->GetKey()) + ':' + std::to_string(static_cast<int>(change)) + ' ';
        }
        std::string changes;
    } listener;
    Conferences conferences;
    for (const auto id : {0x10, 0xFC, 0x9000, 0x9001}) Add(conferences, id)->SetName("Renamed");
    Conferences::RegisterDelegate(&listener);

    const auto fixed = conferences.LookupById(ConferenceKey{0x10});
    EXPECT_FALSE(conferences.Remove(fixed, false));
    EXPECT_EQ(fixed->GetDataVersion(), 0U);
    // The predicate picks 0x10 as well, but that one is static and stays; only fc and 9000 are
    // reported.
    conferences.iterateRemoveCollection([](const auto& item) { return item->GetKey().id != 0x9001; });

    EXPECT_FALSE(conferences.Move(ConferenceKey{0x10}, ConferenceKey{0x9001})) << "the key is taken";
    // The new key comes first. A move is reported as a removal of 9001 and an addition of 2.
    EXPECT_EQ(Json(*conferences.Move(ConferenceKey{2}, ConferenceKey{0x9001})),
              R"({"id":2,"dver":1,"name":"Renamed"})");
    EXPECT_FALSE(Add(conferences, 0));
    Add(conferences, 2);
    // Unlike the removals above, this one takes the static conference too, reported as 10:7.
    conferences.RemoveAllExceptKey(ConferenceKey{2});

    // With true the collection also stops accepting items, until RemoveAll(false) opens it again.
    conferences.RemoveAll(true);
    EXPECT_FALSE(Add(conferences, 3) || conferences.Add(fixed, true));
    conferences.RemoveAll(false);
    EXPECT_TRUE(Add(conferences, 3));
    // Delegates are registered for the class, not for one collection, so this local listener must
    // be taken off before it goes out of scope.
    Conferences::DeregisterDelegate(&listener);
    EXPECT_EQ(listener.changes, "fc:6 9000:6 9001:6 2:0 2:3 10:7 2:7 3:0 ");
}

TEST_F(Items, ADumpGivesUpOnAStuckCollection) {
    struct Stuck : Conferences {
        using Conferences::mapMutex_;
    } conferences;
    ManualClock clock;
    std::unique_lock lock{conferences.mapMutex_};
    auto dump = std::async(std::launch::async, [&] { return conferences.TrySnapshot(); });
    EXPECT_TRUE(WaitUntil([&] {
        // The dump measures its patience by this clock, so stepping it avoids a real wait.
        clock.Advance(std::chrono::seconds{1});
        return dump.wait_for(std::chrono::seconds{0}) == std::future_status::ready;
    }));
    // Unlocked before get(), so that a dump still waiting for the mutex can finish instead of
    // hanging the test.
    lock.unlock();
    EXPECT_FALSE(dump.get());
}

}  // namespace
