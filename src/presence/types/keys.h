#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>

/// The identifiers of presence items, assigned by the servers. Plain values; 0 means "none".
namespace Presence {

/// Flags of a key's `hex`.
constexpr unsigned kHexPadded = 1;    ///< Eight digits.
constexpr unsigned kHexLabelled = 2;  ///< Inside a label that names the kind, as in " part-key[ 2a ]".

struct ParticipantKey {
    std::uint32_t id = 0;

    constexpr ParticipantKey() = default;
    constexpr explicit ParticipantKey(std::uint32_t value) : id(value) {}

    constexpr bool IsValid() const { return id != 0; }
    std::string hex(unsigned flags = kHexLabelled) const;

    friend constexpr auto operator<=>(const ParticipantKey&, const ParticipantKey&) = default;
};

struct ServerKey {
    std::uint32_t id = 0;

    constexpr ServerKey() = default;
    constexpr explicit ServerKey(std::uint32_t value) : id(value) {}

    constexpr bool IsValid() const { return id != 0; }
    std::string hex(unsigned flags = kHexLabelled) const;

    friend constexpr auto operator<=>(const ServerKey&, const ServerKey&) = default;
};

/// The range that the id lies in says what kind of conference it is.
struct ConferenceKey {
    enum class ConferenceType : std::int32_t {
        Unassigned = -1,
        Any = 0,  ///< Only as the argument of IsOfType: every key but the unassigned one.
        Static = 1,
        Private = 2,
        Program = 3,
    };

    static constexpr std::uint32_t kFirstPrivateId = 0x9000;
    static constexpr std::uint32_t kFirstProgramId = 0x10000;
    static constexpr std::uint32_t kFirstGroupId = 0xFC;
    static constexpr std::uint32_t kLastGroupId = 0xFF;

    /// As the conference of a ConferenceConfLinkKey: every conference of that program.
    static constexpr std::uint32_t PROGRAM_ALL_CONFERENCES_ID = 0xFFFFFFFF;

    std::uint32_t id = 0;

    constexpr ConferenceKey() = default;
    constexpr explicit ConferenceKey(std::uint32_t value) : id(value) {}

    constexpr bool IsValid() const { return id != 0; }
    constexpr bool IsUnassigned() const { return id == 0; }
    constexpr bool IsStatic() const { return id != 0 && id < kFirstPrivateId; }
    constexpr bool IsProgram() const { return id >= kFirstProgramId; }

    /// True for the four conference groups, whose ids lie inside the static range.
    constexpr bool IsStacked() const { return id >= kFirstGroupId && id <= kLastGroupId; }

    constexpr ConferenceType GetType() const {
        if (IsUnassigned()) return ConferenceType::Unassigned;
        if (IsStatic()) return ConferenceType::Static;
        return IsProgram() ? ConferenceType::Program : ConferenceType::Private;
    }

    constexpr bool IsOfType(ConferenceType type) const {
        return type == ConferenceType::Any ? IsValid() : GetType() == type;
    }

    std::string hex(unsigned flags = kHexLabelled) const;

    friend constexpr auto operator<=>(const ConferenceKey&, const ConferenceKey&) = default;
};

// Conference keys of one range. A server may send any id, so one of the wrong range is logged and kept.

/// Unassigned, or a static conference.
struct StaticConferenceKey : ConferenceKey {
    constexpr StaticConferenceKey() = default;
    explicit StaticConferenceKey(std::uint32_t value) : ConferenceKey(value) { validate_invariants(); }

    /// Logs and returns false when the id is out of range.
    bool validate_invariants() const;
};

/// One of the four conference groups.
struct ConferenceGroupKey : ConferenceKey {
    explicit ConferenceGroupKey(std::uint32_t value) : ConferenceKey(value) { validate_invariants(); }

    /// Logs and returns false when the id is out of range.
    bool validate_invariants() const;
};

/// Unassigned, or a program.
struct ProgramKey : ConferenceKey {
    constexpr ProgramKey() = default;
    explicit ProgramKey(std::uint32_t value) : ConferenceKey(value) { validate_invariants(); }

    /// Logs and returns false when the id is out of range.
    bool validate_invariants() const;
};

/// Names the link that feeds a program into a conference.
struct ConferenceConfLinkKey {
    ConferenceKey conference;
    ConferenceKey program;

    constexpr bool IsValid() const { return conference.IsValid() && program.IsValid(); }

    friend constexpr auto operator<=>(const ConferenceConfLinkKey&, const ConferenceConfLinkKey&) = default;
};

/// Names one participant's membership of one conference.
struct ParticipantConfLinkKey {
    ParticipantKey participant;
    ConferenceKey conference;

    constexpr bool IsValid() const { return participant.IsValid() && conference.IsValid(); }

    friend constexpr auto operator<=>(const ParticipantConfLinkKey&, const ParticipantConfLinkKey&) = default;
};

/// A single key prints as its labelled `hex`, a link key as " link[" first " -" second " ]".
std::ostream& operator<<(std::ostream& out, ParticipantKey key);
std::ostream& operator<<(std::ostream& out, ServerKey key);
std::ostream& operator<<(std::ostream& out, ConferenceKey key);
std::ostream& operator<<(std::ostream& out, const ConferenceConfLinkKey& key);
std::ostream& operator<<(std::ostream& out, const ParticipantConfLinkKey& key);

}  // namespace Presence
