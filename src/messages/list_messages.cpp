#include "messages/list_messages.h"

#include <ostream>

#include "foundation/check.h"
#include "messages/message_factory.h"
#include "messages/wire.h"

using wire::Blank;
using wire::Lend;
using wire::ReadKey;
using wire::ReadOptional;
using wire::ReadText;
using wire::WriteOptional;

namespace {

// Each item, to its structure and back. A structure borrows the texts of its item.

wire::Server convert(const CVsServerItem& item) {
    auto out = Blank<wire::Server>();
    out.id = item.id.id;
    out.name = Lend(item.name);
    out.ip = Lend(item.ip);
    out.has_ivp = item.ivp.has_value();
    out.ivp = item.Address().value;
    WriteOptional(item.local, out.has_local, out.local);
    WriteOptional(item.linkMaster, out.has_linkmaster, out.linkmaster);
    WriteOptional(item.connectionStatus, out.has_connectionstatus, out.connectionstatus);
    WriteOptional(item.updateNetworkSettings, out.has_updatenetworksettings, out.updatenetworksettings);
    out.has_potentiallyoffline = out.potentiallyoffline = item.potentiallyOffline;
    WriteOptional(item.stackBase, out.has_stackbase, out.stackbase);
    return out;
}

CVsServerItem convert(const wire::Server& in) {
    CVsServerItem item;
    item.id = ReadKey<Presence::ServerKey>(in.id);
    item.name = ReadText(in.name);
    item.ip = ReadText(in.ip);
    ReadOptional(item.ivp, in.has_ivp, in.ivp);
    ReadOptional(item.local, in.has_local, in.local);
    ReadOptional(item.linkMaster, in.has_linkmaster, in.linkmaster);
    ReadOptional(item.connectionStatus, in.has_connectionstatus, in.connectionstatus);
    ReadOptional(item.updateNetworkSettings, in.has_updatenetworksettings, in.updatenetworksettings);
    item.potentiallyOffline = in.has_potentiallyoffline && in.potentiallyoffline;
    ReadOptional(item.stackBase, in.has_stackbase, in.stackbase);
    return item;
}

wire::Conference convert(const CVsConferenceItem& item) {
    auto out = Blank<wire::Conference>();
    out.id = item.id.id;
    out.name = Lend(item.name);
    out.keyname = Lend(item.keyname);
    out.desc = Lend(item.desc);
    WriteOptional(item.remove, out.has_remove, out.remove);
    WriteOptional(item.perms, out.has_perms, out.perms);
    return out;
}

CVsConferenceItem convert(const wire::Conference& in) {
    CVsConferenceItem item;
    item.id = ReadKey<Presence::ConferenceKey>(in.id);
    item.name = ReadText(in.name);
    item.keyname = ReadText(in.keyname);
    item.desc = ReadText(in.desc);
    ReadOptional(item.remove, in.has_remove, in.remove);
    ReadOptional(item.perms, in.has_perms, in.perms);
    return item;
}

wire::Participant convert(const CVsParticipantItem& item) {
    auto out = Blank<wire::Participant>();
    out.id = item.id.id;
    out.confid = item.confId.id;
    out.displayname = Lend(item.displayName);
    out.type = item.type;
    out.status = item.status;
    WriteOptional(item.call, out.has_call, out.call);
    WriteOptional(item.rmkToggle, out.has_rmktoggle, out.rmktoggle);
    WriteOptional(item.conferenceEvents, out.has_conferenceevents, out.conferenceevents);
    WriteOptional(item.roleKey, out.has_rolekey, out.rolekey);
    return out;
}

CVsParticipantItem convert(const wire::Participant& in) {
    CVsParticipantItem item;
    item.id = ReadKey<Presence::ParticipantKey>(in.id);
    item.confId = ReadKey<Presence::ConferenceKey>(in.confid);
    item.displayName = ReadText(in.displayname);
    item.type = in.type;
    item.status = in.status;
    ReadOptional(item.call, in.has_call, in.call);
    ReadOptional(item.rmkToggle, in.has_rmktoggle, in.rmktoggle);
    ReadOptional(item.conferenceEvents, in.has_conferenceevents, in.conferenceevents);
    ReadOptional(item.roleKey, in.has_rolekey, in.rolekey);
    return item;
}

wire::Link convert(const CVsConferenceLinkItem& item) {
    auto out = Blank<wire::Link>();
    out.confid = item.key.conference.id;
    out.progid = item.key.program.id;
    out.ifbdimlevel = item.ifbDimLevel;
    WriteOptional(item.confRequest, out.has_confrequest, out.confrequest);
    return out;
}

CVsConferenceLinkItem convert(const wire::Link& in) {
    CVsConferenceLinkItem item;
    item.key = {ReadKey<Presence::ConferenceKey>(in.confid), ReadKey<Presence::ProgramKey>(in.progid)};
    item.ifbDimLevel = in.ifbdimlevel;
    ReadOptional(item.confRequest, in.has_confrequest, in.confrequest);
    return item;
}

wire::Asset convert(const CVsComponentItem& item) {
    auto out = Blank<wire::Asset>();
    out.id = item.id;
    out.string1 = Lend(item.string1);
    out.string2 = Lend(item.string2);
    out.perms = item.perms;
    return out;
}

CVsComponentItem convert(const wire::Asset& in) {
    return {in.id, ReadText(in.string1), ReadText(in.string2), in.perms};
}

/// Lends a list to the repeated field of a payload, for as long as it lives.
template <class Wire>
class RepeatedField {
public:
    template <class Item>
    RepeatedField(const std::vector<Item>& items, Wire**& array, std::size_t& count) {
        entries_.reserve(items.size());
        pointers_.reserve(items.size());
        for (const auto& item : items) pointers_.push_back(&entries_.emplace_back(convert(item)));
        array = pointers_.data();
        count = pointers_.size();
    }

private:
    std::vector<Wire> entries_;
    std::vector<Wire*> pointers_;
};

}  // namespace

template <class Item>
template <class Wire>
void PayloadList<Item>::Init(Wire* const* array, std::size_t count) {
    items_.reserve(count);
    for (const Wire* entry : std::span{array, count}) items_.push_back(convert(*entry));
}

CVsMsgServerList::CVsMsgServerList(std::vector<CVsServerItem> items) : PayloadList(CMD_SERVER_LIST, std::move(items)) {}

CVsMsgServerList::CVsMsgServerList(Command command, const CVsServerItem& item) : PayloadList(command, {item}) {
    FC_CHECK(SupportedMessage(command));
}

CVsMsgServerList::CVsMsgServerList(const CVsMessage& header, Bytes payload) : PayloadList(header.GetCommand()) {
    const Payload<wire::ServerList> in{payload};
    Init(in->servers, in->n_servers);
}

bool CVsMsgServerList::SupportedMessage(Command command) {
    return CVsMsgCreator::Makes<CVsMsgServerList>(command);
}

void CVsMsgServerList::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::ServerList>();
    const RepeatedField items{GetPayloadList(), payload.servers, payload.n_servers};
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgServerList::Print(std::ostream& out) const {
    PrintLabel(out, "CVsMsgServerList") << " )";
}

CVsMsgConferenceList::CVsMsgConferenceList(std::vector<CVsConferenceItem> items)
    : PayloadList(CMD_CONF_LIST, std::move(items)) {}

CVsMsgConferenceList::CVsMsgConferenceList(const CVsConferenceItem& item) : PayloadList(CMD_CONF_LIST, {item}) {}

CVsMsgConferenceList::CVsMsgConferenceList(Bytes payload) : CVsMsgConferenceList(CVsMessage{CMD_CONF_LIST}, payload) {}

CVsMsgConferenceList::CVsMsgConferenceList(const CVsMessage& header, Bytes payload) : PayloadList(header.GetCommand()) {
    const Payload<wire::ConferenceList> in{payload};
    Init(in->conferences, in->n_conferences);
}

void CVsMsgConferenceList::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::ConferenceList>();
    const RepeatedField items{GetPayloadList(), payload.conferences, payload.n_conferences};
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgConferenceList::Print(std::ostream& out) const {
    PrintLabel(out, "CVsMsgConferenceList") << " )";
}

CVsMsgParticipantList::CVsMsgParticipantList(std::vector<CVsParticipantItem> items)
    : PayloadList(CMD_CONF_PARTICIPANT_LIST, std::move(items)) {}

CVsMsgParticipantList::CVsMsgParticipantList(Command command, const CVsParticipantItem& item)
    : PayloadList(command, {item}) {
    FC_CHECK(SupportedMessage(command));
}

CVsMsgParticipantList::CVsMsgParticipantList(const CVsMessage& header, Bytes payload)
    : PayloadList(header.GetCommand()) {
    const Payload<wire::ParticipantList> in{payload};
    Init(in->participants, in->n_participants);
}

bool CVsMsgParticipantList::SupportedMessage(Command command) {
    return CVsMsgCreator::Makes<CVsMsgParticipantList>(command);
}

void CVsMsgParticipantList::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::ParticipantList>();
    const RepeatedField items{GetPayloadList(), payload.participants, payload.n_participants};
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgParticipantList::Print(std::ostream& out) const {
    PrintLabel(out, "CVsMsgParticipantList") << " )";
}

CVsMsgConferenceLinkList::CVsMsgConferenceLinkList(std::vector<CVsConferenceLinkItem> items)
    : PayloadList(CMD_CONF_LINKS_LIST, std::move(items)) {}

CVsMsgConferenceLinkList::CVsMsgConferenceLinkList(const CVsConferenceLinkItem& item)
    : CVsMsgConferenceLinkList(CMD_CONF_LINKS_LIST, item) {}

CVsMsgConferenceLinkList::CVsMsgConferenceLinkList(Command command, const CVsConferenceLinkItem& item)
    : PayloadList(command, {item}) {
    FC_CHECK(SupportedMessage(command));
}

CVsMsgConferenceLinkList::CVsMsgConferenceLinkList(Bytes payload)
    : CVsMsgConferenceLinkList(CVsMessage{CMD_CONF_LINKS_LIST}, payload) {}

CVsMsgConferenceLinkList::CVsMsgConferenceLinkList(const CVsMessage& header, Bytes payload)
    : PayloadList(header.GetCommand()) {
    const Payload<wire::LinkList> in{payload};
    Init(in->conferencelinks, in->n_conferencelinks);
}

bool CVsMsgConferenceLinkList::SupportedMessage(Command command) {
    return CVsMsgCreator::Makes<CVsMsgConferenceLinkList>(command);
}

void CVsMsgConferenceLinkList::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::LinkList>();
    const RepeatedField items{GetPayloadList(), payload.conferencelinks, payload.n_conferencelinks};
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgConferenceLinkList::Print(std::ostream& out) const {
    PrintLabel(out, "CVsMsgConferenceLinkList") << " )";
}

CVsMsgComponentWithAssts::CVsMsgComponentWithAssts(std::uint32_t id, std::string_view name, std::string_view desc,
                                                   std::vector<CVsComponentItem> items)
    : PayloadList(CMD_GENERIC_COMPONENT_WITH_ASSETS, std::move(items)), m_name(name), m_desc(desc), id_(id) {}

CVsMsgComponentWithAssts::CVsMsgComponentWithAssts(const CVsMessage& header, Bytes payload)
    : PayloadList(header.GetCommand()) {
    const Payload<wire::AssetList> in{payload};
    id_ = in->id;
    m_name = ReadText(in->name);
    m_desc = ReadText(in->desc);
    receivedDesc_ = in->desc != nullptr;
    Init(in->assets, in->n_assets);
}

void CVsMsgComponentWithAssts::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    auto payload = Blank<wire::AssetList>();
    payload.id = id_;
    payload.name = Lend(m_name);
    payload.desc = Lend(m_desc);
    const RepeatedField items{GetPayloadList(), payload.assets, payload.n_assets};
    CVsMessage::Serialize(&payload.base, out, offset);
}

void CVsMsgComponentWithAssts::Print(std::ostream& out) const {
    PrintRequest(out, "CVsMsgComponentWithAssts") << std::hex << id_ << std::dec << ", '" << m_name << "', '" << m_desc;
}
