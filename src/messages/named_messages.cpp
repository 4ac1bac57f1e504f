#include "messages/named_messages.h"

#include <ostream>

#include "foundation/check.h"
#include "messages/message_factory.h"
#include "messages/wire.h"

using wire::Blank;
using wire::Lend;
using wire::ReadOptional;
using wire::ReadText;
using wire::WriteOptional;

CVsMsgAuthentication::CVsMsgAuthentication(std::uint64_t routerIVPAddress, std::uint64_t qvmIVPAddress,
                                           std::string_view name, std::uint32_t roleKey)
    : CVsMessage(CMD_ROUTER_AUTHENTICATED),
      m_name(name),
      m_hasRoleKey(true),
      m_roleKey(roleKey),
      routerAddress_(routerIVPAddress),
      qvmAddress_(qvmIVPAddress) {}

CVsMsgAuthentication::CVsMsgAuthentication(const CVsMessage& header, Bytes payload) : CVsMessage(header) {
    const Payload<wire::Authentication> in{payload};
    routerId_ = in->routerid;
    routerAddress_ = in->routerivpaddress;
    qvmAddress_ = in->qvmivpaddress;
    m_name = ReadText(in->name);
    m_hasRoleKey = in->has___rolekey != 0;
    m_roleKey = in->__rolekey;
}

void CVsMsgAuthentication::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::Authentication>();
    payload.routerid = routerId_;
    payload.routerivpaddress = routerAddress_;
    payload.qvmivpaddress = qvmAddress_;
    payload.name = Lend(m_name);
    payload.has___rolekey = m_hasRoleKey;
    payload.__rolekey = m_roleKey;
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgAuthentication::Print(std::ostream& out) const {
    PrintRequest(out, "CVsMsgAuthentication")
        << routerId_ << ", " << routerAddress_ << ", " << qvmAddress_ << ", " << m_name << " )";
}

CVsMsgChangePassword::CVsMsgChangePassword(std::string_view first, std::string_view second)
    : CVsMessage(CMD_CHANGE_PASSWORD), m_value1(first), m_value2(second) {}

CVsMsgChangePassword::CVsMsgChangePassword(const CVsMessage& header, Bytes payload) : CVsMessage(header) {
    const Payload<wire::TwoTexts> in{payload};
    m_value1 = ReadText(in->value1);
    m_value2 = ReadText(in->value2);
}

void CVsMsgChangePassword::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::TwoTexts>();
    payload.value1 = Lend(m_value1);
    payload.value2 = Lend(m_value2);
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgChangePassword::Print(std::ostream& out) const {
    PrintRequest(out, "CVsMsgChangePassword") << " )";
}

CVsMsgChat::CVsMsgChat(std::uint64_t id, std::string_view uname, std::string_view message)
    : CVsMessage(message == kTypingMarker ? CMD_CHAT_TYPING : CMD_CHAT_MESSAGE),
      m_uname(uname),
      m_message(message),
      id_(id) {}

CVsMsgChat::CVsMsgChat(const CVsMessage& header, Bytes payload) : CVsMessage(header) {
    const Payload<wire::Chat> in{payload};
    id_ = in->id;
    m_uname = ReadText(in->uname);
    m_message = ReadText(in->message);
}

void CVsMsgChat::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::Chat>();
    payload.id = id_;
    payload.uname = Lend(m_uname);
    payload.message = Lend(m_message);
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgChat::Print(std::ostream& out) const {
    PrintRequest(out, "CVsMsgChat") << std::hex << id_ << std::dec << ", '" << m_uname << ", '" << m_message << " )";
}

CVsMsgClientStatus::CVsMsgClientStatus(const Presence::ParticipantKey& key)
    : CVsMessage(CMD_TC_UPDATE_CLIENT_STATUS), key_(key) {}

CVsMsgClientStatus::CVsMsgClientStatus(const Presence::ParticipantKey& key, Presence::clienttype_t type,
                                       const IVPAddress& ivp, Presence::clientstatus_t status, bool potentiallyOffline,
                                       std::string_view displayName, std::uint32_t events,
                                       std::uint32_t extConnectionStatus)
    : CVsMessage(CMD_TC_UPDATE_CLIENT_STATUS),
      m_displayName(displayName),
      key_(key),
      type_(static_cast<std::uint32_t>(type)),
      ivpId_(ivp.value),
      status_(static_cast<std::uint32_t>(status)),
      potentiallyOffline_(potentiallyOffline),
      events_(events) {
    if (extConnectionStatus != 0) externalStatus_ = extConnectionStatus;
}

CVsMsgClientStatus::CVsMsgClientStatus(const CVsMessage& header, Bytes payload) : CVsMessage(header) {
    const Payload<wire::ClientStatus> in{payload};
    key_ = wire::ReadKey<Presence::ParticipantKey>(in->id);
    m_displayName = ReadText(in->displayname);
    ReadOptional(type_, in->has_type, in->type);
    ReadOptional(ivpId_, in->has_ivpid, in->ivpid);
    ReadOptional(status_, in->has_status, in->status);
    ReadOptional(potentiallyOffline_, in->has_potentiallyoffline, in->potentiallyoffline);
    ReadOptional(events_, in->has_events, in->events);
    ReadOptional(mask_, in->has_mask, in->mask);
    ReadOptional(externalStatus_, in->has_extconnectionstatus, in->extconnectionstatus);
}

void CVsMsgClientStatus::SetEvents(std::uint32_t events, std::uint32_t mask) {
    events_ = events;
    mask_ = mask;
}

void CVsMsgClientStatus::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::ClientStatus>();
    payload.id = key_.id;
    payload.displayname = Lend(m_displayName);
    WriteOptional(type_, payload.has_type, payload.type);
    WriteOptional(ivpId_, payload.has_ivpid, payload.ivpid);
    WriteOptional(status_, payload.has_status, payload.status);
    WriteOptional(potentiallyOffline_, payload.has_potentiallyoffline, payload.potentiallyoffline);
    WriteOptional(events_, payload.has_events, payload.events);
    WriteOptional(mask_, payload.has_mask, payload.mask);
    WriteOptional(externalStatus_, payload.has_extconnectionstatus, payload.extconnectionstatus);
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgClientStatus::Print(std::ostream& out) const {
    PrintLabel(out, "CVsMsgClientStatus")
        << ") Request(" << key_ << ", '" << static_cast<std::int32_t>(GetType()) << ", '"
        << static_cast<std::int32_t>(GetStatus()) << ", '" << m_displayName << ")";
}

CVsMsgComponentExt::CVsMsgComponentExt(Command command, std::uint32_t id, std::string_view name,
                                       std::string_view keyname, std::string_view desc)
    : CVsMessage(command), m_name(name), m_keyname(keyname), m_desc(desc), id_(id) {
    FC_CHECK(SupportedMessage(command) || CVsMsgComponent::SupportedMessage(command));
}

CVsMsgComponentExt::CVsMsgComponentExt(const CVsMessage& header, Bytes payload) : CVsMessage(header) {
    const Payload<wire::Component> in{payload};
    id_ = in->id;
    m_name = ReadText(in->name);
    m_keyname = ReadText(in->keyname);
    m_desc = ReadText(in->desc);
    receivedKeyname_ = in->keyname != nullptr;
    receivedDesc_ = in->desc != nullptr;
}

bool CVsMsgComponentExt::SupportedMessage(Command command) {
    return CVsMsgCreator::Makes<CVsMsgComponentExt>(command);
}

void CVsMsgComponentExt::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::Component>();
    payload.id = id_;
    payload.name = Lend(m_name);
    payload.keyname = Lend(m_keyname);
    payload.desc = Lend(m_desc);
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgComponentExt::Print(std::ostream& out) const {
    PrintRequest(out, "CVsMsgComponentExt")
        << std::hex << id_ << std::dec << ", '" << Loggable(m_name) << "', '" << m_keyname << "', '" << m_desc << " )";
}

CVsMsgComponent::CVsMsgComponent(Command command, std::uint32_t id, std::string_view name, std::string_view desc)
    : CVsMsgComponentExt(command, id, name, {}, desc) {
    FC_CHECK(SupportedMessage(command));
}

bool CVsMsgComponent::SupportedMessage(Command command) {
    return CVsMsgCreator::Makes<CVsMsgComponent>(command);
}

void CVsMsgComponent::Print(std::ostream& out) const {
    PrintRequest(out, "CVsMsgComponent") << std::hex << Get_id() << std::dec << ", '" << m_name << "', '" << m_desc
                                         << " )";
}

CVsMsgEvent::CVsMsgEvent(std::uint32_t appId, std::uint32_t eventTypeId, std::string_view event)
    : CVsMessage(CMD_LOG_EVENT), m_event(event), appId_(appId), eventTypeId_(eventTypeId) {}

CVsMsgEvent::CVsMsgEvent(const CVsMessage& header, Bytes payload) : CVsMessage(header) {
    const Payload<wire::Event> in{payload};
    m_event = ReadText(in->event);
    appId_ = static_cast<std::uint32_t>(in->appid);
    eventTypeId_ = static_cast<std::uint32_t>(in->eventtypeid);
}

void CVsMsgEvent::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::Event>();
    payload.event = Lend(m_event);
    payload.appid = appId_;
    payload.eventtypeid = eventTypeId_;
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgEvent::Print(std::ostream& out) const {
    PrintRequest(out, "CVsMsgEvent") << std::hex << appId_ << std::dec << ", '" << eventTypeId_ << "', '" << m_event
                                     << " )";
}

CVsMsgInvite::CVsMsgInvite(Command command, std::uint64_t id, std::string_view uname)
    : CVsMessage(command), m_uname(uname), id_(id) {
    FC_CHECK(SupportedMessage(command));
}

CVsMsgInvite::CVsMsgInvite(const CVsMessage& header, Bytes payload) : CVsMessage(header) {
    const Payload<wire::Invite> in{payload};
    id_ = in->id;
    m_uname = ReadText(in->uname);
}

bool CVsMsgInvite::SupportedMessage(Command command) {
    return CVsMsgCreator::Makes<CVsMsgInvite>(command);
}

void CVsMsgInvite::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::Invite>();
    payload.id = id_;
    payload.uname = Lend(m_uname);
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgInvite::Print(std::ostream& out) const {
    PrintRequest(out, "CVsMsgInvite") << std::hex << id_ << std::dec << ", '" << m_uname << ", ')";
}

CVsMsgSetParticipantDisplayName::CVsMsgSetParticipantDisplayName(const Presence::ParticipantKey& key,
                                                                 std::string_view displayName)
    : CVsMessage(CMD_TC_SET_CLIENT_DISPLAY_NAME), m_displayName(displayName), key_(key) {}

CVsMsgSetParticipantDisplayName::CVsMsgSetParticipantDisplayName(const CVsMessage& header, Bytes payload)
    : CVsMessage(header) {
    const Payload<wire::DisplayName> in{payload};
    key_ = wire::ReadKey<Presence::ParticipantKey>(in->id);
    m_displayName = ReadText(in->displayname);
}

void CVsMsgSetParticipantDisplayName::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::DisplayName>();
    payload.id = key_.id;
    payload.displayname = Lend(m_displayName);
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgSetParticipantDisplayName::Print(std::ostream& out) const {
    PrintRequest(out, "CVsMsgSetParticipantDisplayName") << key_ << ", '" << m_displayName << "')";
}

CVsMsgSipRoute::CVsMsgSipRoute(std::uint32_t id, std::string_view sipTarget, std::uint32_t ext, std::uint32_t confId)
    : CVsMessage(CMD_SIP_ROUTE), m_sipTarget(sipTarget), id_(id), ext_(ext), confId_(confId) {}

CVsMsgSipRoute::CVsMsgSipRoute(const CVsMessage& header, Bytes payload) : CVsMessage(header) {
    const Payload<wire::SipRoute> in{payload};
    id_ = in->id;
    ext_ = in->ext;
    confId_ = in->confid;
    m_sipTarget = ReadText(in->siptarget);
}

void CVsMsgSipRoute::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::SipRoute>();
    payload.id = id_;
    payload.ext = ext_;
    payload.confid = confId_;
    payload.siptarget = Lend(m_sipTarget);
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgSipRoute::Print(std::ostream& out) const {
    PrintRequest(out, "CVsMsgSipRoute") << std::hex << id_ << std::dec << ", '" << m_sipTarget << "', '" << ext_ << ", "
                                        << confId_ << " )";
}
