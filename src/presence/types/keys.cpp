#include "presence/types/keys.h"

#include <iomanip>
#include <sstream>
#include <string_view>

#include "foundation/log.h"

namespace Presence {
namespace {

std::string Hex(std::uint32_t id, unsigned flags, std::string_view kind) {
    const bool labelled = (flags & kHexLabelled) != 0;
    std::ostringstream text;
    if (labelled) text << ' ' << kind << "-key[ ";
    text << std::hex << std::setfill('0') << std::setw((flags & kHexPadded) != 0 ? 8 : 0) << id;
    if (labelled) text << " ]";
    return text.str();
}

std::string_view KindOf(ConferenceKey key) {
    if (key.IsUnassigned()) return "null";
    if (key.IsStatic()) return "conf";
    return key.IsProgram() ? "prog" : "priv";
}

bool Expect(bool holds, std::string_view condition, ConferenceKey key) {
    if (!holds) FC_LOG(2, "Collections", "Conference key" << key << " violates " << condition);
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
    if (IsProgram()) FC_LOG(2, "Collections", "Converted ProgramKey as StaticConferenceKey");
    return Expect(IsUnassigned() || IsStatic(), "IsUnassigned() || IsStatic()", *this);
}

bool ConferenceGroupKey::validate_invariants() const {
    return Expect(IsStacked(), "IsStacked()", *this);
}

bool ProgramKey::validate_invariants() const {
    if (IsStatic()) FC_LOG(2, "Collections", "Converted StaticConferenceKey as ProgramKey");
    return Expect(IsUnassigned() || IsProgram(), "IsUnassigned() || IsProgram()", *this);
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

std::ostream& operator<<(std::ostream& out, const ConferenceConfLinkKey& key) {
    return out << " link[" << key.conference << " -" << key.program << " ]";
}

std::ostream& operator<<(std::ostream& out, const ParticipantConfLinkKey& key) {
    return out << " link[" << key.participant << " -" << key.conference << " ]";
}

}  // namespace Presence
