/*
 * Writes the contents of the manager's collections as JSON or as text. Both forms take a snapshot
 * of a collection and print from that, and both split the conference snapshot into conferences and
 * programs. The stream overload builds a JSON document through the other overload, or hands over
 * to the text printer, which can report a collection that yields no snapshot and carry on.
 */
#include <algorithm>
#include <ostream>
#include <span>

#include "foundation/json/json.h"
#include "presence/base/json_members.h"
#include "presence/base/key_json.h"
#include "presence/manager/manager.h"

namespace Presence {
namespace {

using ConferenceList = std::span<const std::shared_ptr<Conference>>;

struct ConferencesAndPrograms {
    /// `all` is in key order, where the programs come last.
    explicit ConferencesAndPrograms(ConferenceList all) {
        // Splits at the first program, so the key order is essential: a conference behind that
        // point would be listed as a program. Two conferences followed by one program give spans
        // of 2 and 1, and without a program the second span is empty.
        const auto firstProgram =
            std::ranges::find_if(all, [](const auto& item) { return item->GetKey().IsProgram(); });
        conferences = {all.begin(), firstProgram};
        programs = {firstProgram, all.end()};
    }

    // Both spans point into the caller's list and copy nothing, so that list must outlive this
    // object.
    ConferenceList conferences;
    ConferenceList programs;
};

template <class Items>
void AddSection(JSONValue& inventory, NorvastaMemoryPoolAllocator& allocator, const char* name, const Items& items) {
    // The section is opened before the loop, so it does not depend on there being items.
    // `allocator` must be the one of the document that `inventory` belongs to.
    MemberWriter section{MemberWriter{inventory, allocator}.Object(name), allocator};
    for (const auto& item : items) item->SerializeWithoutType(section.Object(KeyText(item->GetKey())), allocator);
}

template <class Items>
void PrintSection(std::ostream& out, const char* title, const Items& items) {
    out << "\n\n" << title << " (" << items.size() << "):";
    for (const auto& item : items) out << "\n\t" << *item;
}

void PrintDeadlock(std::ostream& out, const char* title) {
    out << "\n\n" << title << " collection probably deadlocked";
}

template <class T>
void PrintCollection(std::ostream& out, const char* title, const ItemCollection<T>& collection) {
    // An empty result is taken as the sign of a deadlock, and printing goes on instead of waiting.
    if (const auto items = collection.TrySnapshot()) {
        PrintSection(out, title, *items);
    } else {
        PrintDeadlock(out, title);
    }
}

}  // namespace

void Manager::PrintInventoryOn(JSONValue& object, NorvastaMemoryPoolAllocator& allocator, bool /*keysOnly*/) const {
    AddSection(object, allocator, "servers", Servers().Snapshot());
    // Kept in a named variable because the spans in `split` refer to it until both sections are
    // written.
    const auto all = Conferences().Snapshot();
    const ConferencesAndPrograms split{all};
    AddSection(object, allocator, "conferences", split.conferences);
    AddSection(object, allocator, "programs", split.programs);
    AddSection(object, allocator, "participants", Participants().Snapshot());
    AddSection(object, allocator, "participantLinks", ParticipantConfLinks().Snapshot());
    AddSection(object, allocator, "conferenceLinks", ConfConfLinks().Snapshot());
}

void Manager::PrintInventoryOn(std::ostream& out, bool keysOnly, eInventoryFormat format) const {
    if (format == eInventoryFormat::Json) {
        JSONDocument inventory{rapidjson::kObjectType};
        // This call is virtual, so an override of the JSON overload also shapes what the stream
        // receives.
        PrintInventoryOn(inventory, inventory.GetAllocator(), keysOnly);
        out << JSONToString(inventory, false) << '\n' << std::flush;
    } else if (format == eInventoryFormat::Text) {
        PrintTextInventoryOn(out);
    }
}

void Manager::PrintTextInventoryOn(std::ostream& out) const {
    PrintCollection(out, "Participants", Participants());
    // One snapshot serves both sections, so they show the same moment, and a failure is reported
    // once for both.
    if (const auto all = Conferences().TrySnapshot()) {
        const ConferencesAndPrograms split{*all};
        PrintSection(out, "Programs", split.programs);
        PrintSection(out, "Conferences", split.conferences);
    } else {
        PrintDeadlock(out, "Conferences");
    }
    PrintCollection(out, "Participant-Conf Links", ParticipantConfLinks());
    PrintCollection(out, "Conf-Conf Links", ConfConfLinks());
    PrintCollection(out, "Servers", Servers());
    out << '\n';
}

}  // namespace Presence
