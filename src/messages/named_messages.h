#pragma once

// The messages that have a payload of their own and no list. An optional text is left out when it is empty.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "messages/message.h"
#include "presence/types/enums.h"
#include "presence/types/ivp_address.h"
#include "presence/types/keys.h"

/// A router has been let in.
class CVsMsgAuthentication : public CVsMessage {
public:
    CVsMsgAuthentication(std::uint64_t routerIVPAddress, std::uint64_t qvmIVPAddress, std::string_view name,
                         std::uint32_t roleKey);
    CVsMsgAuthentication(const CVsMessage& header, Bytes payload);

    std::uint64_t GetRouterId() const { return routerId_; }
    std::uint64_t GetRouterIVPAddress() const { return routerAddress_; }
    std::uint64_t GetQvmIVPAddress() const { return qvmAddress_; }

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::string m_name;
    bool m_hasRoleKey = false;
    std::uint32_t m_roleKey = 0;

private:
    void Print(std::ostream& out) const override;

    std::uint64_t routerId_ = 0;
    std::uint64_t routerAddress_ = 0;
    std::uint64_t qvmAddress_ = 0;
};

/// The two passwords of a password change, in the order that the server expects.
class CVsMsgChangePassword : public CVsMessage {
public:
    CVsMsgChangePassword(std::string_view first, std::string_view second);
    CVsMsgChangePassword(const CVsMessage& header, Bytes payload);

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::string m_value1;
    std::string m_value2;

private:
    void Print(std::ostream& out) const override;
};

/// A line of chat, or the notice that its sender is typing.
class CVsMsgChat : public CVsMessage {
public:
    /// The text that makes a message a typing notice.
    static constexpr std::string_view kTypingMarker = "@@__typing__@@";

    CVsMsgChat(std::uint64_t id, std::string_view uname, std::string_view message);
    CVsMsgChat(const CVsMessage& header, Bytes payload);

    std::uint64_t GetId() const { return id_; }

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::string m_uname;
    std::string m_message;

private:
    void Print(std::ostream& out) const override;

    std::uint64_t id_ = 0;
};

/// What changed about a participant. Everything but the key is optional, and an absent number reads as 0.
class CVsMsgClientStatus : public CVsMessage {
public:
    explicit CVsMsgClientStatus(const Presence::ParticipantKey& key);

    /// An `extConnectionStatus` of 0 is left out.
    CVsMsgClientStatus(const Presence::ParticipantKey& key, Presence::clienttype_t type, const IVPAddress& ivp,
                       Presence::clientstatus_t status, bool potentiallyOffline, std::string_view displayName,
                       std::uint32_t events, std::uint32_t extConnectionStatus);
    CVsMsgClientStatus(const CVsMessage& header, Bytes payload);

    Presence::ParticipantKey GetKey() const { return key_; }
    bool HasType() const { return type_.has_value(); }
    std::uint32_t GetType() const { return type_.value_or(0); }
    bool HasIvpId() const { return ivpId_.has_value(); }
    std::uint64_t GetIvpId() const { return ivpId_.value_or(0); }
    bool HasStatus() const { return status_.has_value(); }
    std::uint32_t GetStatus() const { return status_.value_or(0); }
    bool HasEvents() const { return events_.has_value(); }
    std::uint32_t GetEvents() const { return events_.value_or(0); }
    std::uint32_t GetMask() const { return mask_.value_or(0); }
    bool HasExternalConnectionStatus() const { return externalStatus_.has_value(); }
    std::uint32_t GetExternalConnectionStatus() const { return externalStatus_.value_or(0); }
    bool IsPotentiallyOffline() const { return potentiallyOffline_.value_or(false); }

    void SetEvents(std::uint32_t events, std::uint32_t mask);
    void SetExternalConnectionStatus(std::uint32_t status) { externalStatus_ = status; }

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::string m_displayName;

private:
    void Print(std::ostream& out) const override;

    Presence::ParticipantKey key_;
    std::optional<std::uint32_t> type_;
    std::optional<std::uint64_t> ivpId_;
    std::optional<std::uint32_t> status_;
    std::optional<bool> potentiallyOffline_;
    std::optional<std::uint32_t> events_;
    std::optional<std::uint32_t> mask_;
    std::optional<std::uint32_t> externalStatus_;
};

/// One entry of a list that arrives a message at a time: a partition, a role, a contact group, a channel record.
class CVsMsgComponentExt : public CVsMessage {
public:
    /// `command` must be one that this class or `CVsMsgComponent` supports.
    CVsMsgComponentExt(Command command, std::uint32_t id, std::string_view name, std::string_view keyname,
                       std::string_view desc);
    CVsMsgComponentExt(const CVsMessage& header, Bytes payload);

    static bool SupportedMessage(Command command);

    std::uint32_t Get_id() const { return id_; }
    bool Has_keyname() const { return receivedKeyname_ || !m_keyname.empty(); }
    bool Has_desc() const { return receivedDesc_ || !m_desc.empty(); }

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::string m_name;
    std::string m_keyname;
    std::string m_desc;

private:
    void Print(std::ostream& out) const override;

    std::uint32_t id_ = 0;
    bool receivedKeyname_ = false;
    bool receivedDesc_ = false;
};

/// A component without a key name.
class CVsMsgComponent : public CVsMsgComponentExt {
public:
    /// `command` must be a supported one.
    CVsMsgComponent(Command command, std::uint32_t id, std::string_view name, std::string_view desc);
    CVsMsgComponent(const CVsMessage& header, Bytes payload) : CVsMsgComponentExt(header, payload) {}

    static bool SupportedMessage(Command command);

private:
    void Print(std::ostream& out) const override;
};

/// An entry for the server's event log.
class CVsMsgEvent : public CVsMessage {
public:
    CVsMsgEvent(std::uint32_t appId, std::uint32_t eventTypeId, std::string_view event);
    CVsMsgEvent(const CVsMessage& header, Bytes payload);

    std::uint32_t Get_appId() const { return appId_; }
    std::uint32_t Get_eventTypeId() const { return eventTypeId_; }

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::string m_event;

private:
    void Print(std::ostream& out) const override;

    std::uint32_t appId_ = 0;
    std::uint32_t eventTypeId_ = 0;
};

/// An invitation to the conference `id`, or what became of one.
class CVsMsgInvite : public CVsMessage {
public:
    /// `command` must be a supported one.
    CVsMsgInvite(Command command, std::uint64_t id, std::string_view uname);
    CVsMsgInvite(const CVsMessage& header, Bytes payload);

    static bool SupportedMessage(Command command);

    std::uint64_t GetId() const { return id_; }

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::string m_uname;

private:
    void Print(std::ostream& out) const override;

    std::uint64_t id_ = 0;
};

/// A participant's new display name.
class CVsMsgSetParticipantDisplayName : public CVsMessage {
public:
    CVsMsgSetParticipantDisplayName(const Presence::ParticipantKey& key, std::string_view displayName);
    CVsMsgSetParticipantDisplayName(const CVsMessage& header, Bytes payload);

    Presence::ParticipantKey GetKey() const { return key_; }

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::string m_displayName;

private:
    void Print(std::ostream& out) const override;

    Presence::ParticipantKey key_;
};

/// Joins a SIP target and its extension to a conference.
class CVsMsgSipRoute : public CVsMessage {
public:
    CVsMsgSipRoute(std::uint32_t id, std::string_view sipTarget, std::uint32_t ext, std::uint32_t confId);
    CVsMsgSipRoute(const CVsMessage& header, Bytes payload);

    std::uint32_t Get_id() const { return id_; }
    std::uint32_t Get_ext() const { return ext_; }
    std::uint32_t Get_compositeConfId() const { return confId_; }

    void Serialize(vsPayloadContainer& out, std::size_t offset) const override;

    std::string m_sipTarget;

private:
    void Print(std::ostream& out) const override;

    std::uint32_t id_ = 0;
    std::uint32_t ext_ = 0;
    std::uint32_t confId_ = 0;
};
