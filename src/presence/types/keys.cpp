/*
 * Prints presence keys in hexadecimal and checks conference keys against the range of their type.
 * Each single key is formatted by Hex, and the stream operators build on its labelled form. The
 * validate_invariants methods run from the constructors that take an id; they report a wrong range
 * through Expect but leave the key unchanged.
 */
#include "presence/types/keys.h"

#include <iomanip>
#include <sstream>
#include <string_view>

#include "foundation/logging/log_throttle.h"

namespace Presence {
namespace {

// For id 0x2a and kind "part", kHexLabelled gives " part-key[ 2a ]", kHexPadded alone "0000002a",
// and no flags "2a".
std::string Hex(std::uint32_t id, unsigned flags, std::string_view kind) {
    const bool labelled = (flags & kHexLabelled) != 0;
    std::ostringstream text;
    if (labelled) text << ' ' << kind << "-key[ ";
    // The width applies only to the next output, so it must stand directly before the id; width 0
    // means no padding.
    text << std::hex << std::setfill('0') << std::setw((flags & kHexPadded) != 0 ? 8 : 0) << id;
    if (labelled) text << " ]";
    return text.str();
}

// Zero has to be tested first: it is neither static nor program and would otherwise come out as
// "priv". Conference groups print as "conf", since their ids are static ones.
std::string_view KindOf(ConferenceKey key) {
    if (key.IsUnassigned()) return "null";
    if (key.IsStatic()) return "conf";
    return key.IsProgram() ? "prog" : "priv";
}

/// `lines` is the condition's own: ids come from servers, which decide how often one is out of range.
bool Expect(bool holds, std::string_view condition, ConferenceKey key, LogThrottle& lines) {
    if (!holds) FC_LOG_THROTTLED(lines, 2, "Collections", "Conference key" << key << " violates " << condition);
    return holds;
}

}  // namespace

std::string ParticipantKey::hex(unsigned flags) const {
    return Hex(id, flags, "part");
}

std::string ServerKey::hex(unsigned flags) const {
    return Hex(id, flags, "server");
}

std::string ConferenceKey::hex(unsigned flags) const {
    return Hex(id, flags, KindOf(*this));
}

bool StaticConferenceKey::validate_invariants() const {
    // One throttle for all keys of this type, separate from those of the other types, so a flood
    // of one kind doesn't silence another.
    static LogThrottle violations;
    if (IsProgram()) FC_LOG(2, "Collections", "Converted ProgramKey as StaticConferenceKey");
    return Expect(IsUnassigned() || IsStatic(), "IsUnassigned() || IsStatic()", *this, violations);
}

// Unlike the other two checks, this one doesn't accept 0: only 0xFC to 0xFF pass.
bool ConferenceGroupKey::validate_invariants() const {
    static LogThrottle violations;
    return Expect(IsStacked(), "IsStacked()", *this, violations);
}

bool ProgramKey::validate_invariants() const {
    // Program ids come from the conference links that a server lists.
    static LogThrottle violations;
    // Adds a hint to the range message below: id 5 produces both, while the private id 0x9000
    // produces only the range message.
    if (IsStatic()) FC_LOG_THROTTLED_HERE(2, "Collections", "Converted StaticConferenceKey as ProgramKey");
    return Expect(IsUnassigned() || IsProgram(), "IsUnassigned() || IsProgram()", *this, violations);
}

std::ostream& operator<<(std::ostream& out, ParticipantKey key) {
    return out << key.hex();
}

std::ostream& operator<<(std::ostream& out, ServerKey key) {
    return out << key.hex();
}

std::ostream& operator<<(std::ostream& out, ConferenceKey key) {
    return out << key.hex();
}

// The keys bring their own leading space, giving " link[ conf-key[ 2a ] - prog-key[ 10000 ] ]".
std::ostream& operator<<(std::ostream& out, const ConferenceConfLinkKey& key) {
    return out << " link[" << key.conference << " -" << key.program << " ]";
}

std::ostream& operator<<(std::ostream& out, const ParticipantConfLinkKey& key) {
    return out << " link[" << key.participant << " -" << key.conference << " ]";
}

}  // namespace Presence
