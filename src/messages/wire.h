#pragma once

// The bridge between the message classes and the structures that protobuf-c generates. For this folder's sources only.

#include <vsMessage.pb-c.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "foundation/protobuf_payload.h"

namespace wire {

template <class Struct>
const ProtobufCMessageDescriptor& DescriptorOf();

// NOLINTBEGIN(bugprone-macro-parentheses): the arguments are names.
#define WIRE_STRUCT(Name, Generated, descriptorName)                \
    using Name = VsMessage__##Generated;                            \
    template <>                                                     \
    inline const ProtobufCMessageDescriptor& DescriptorOf<Name>() { \
        return vs_message__##descriptorName##__descriptor;          \
    }

// NOLINTEND(bugprone-macro-parentheses)

WIRE_STRUCT(Header, CVsMessage, cvs_message)
WIRE_STRUCT(Values1, CVsMsg1x8, cvs_msg1x8)
WIRE_STRUCT(Values2, CVsMsg2x8, cvs_msg2x8)
WIRE_STRUCT(Values3, CVsMsg3x8, cvs_msg3x8)
WIRE_STRUCT(Values4, CVsMsg4x8, cvs_msg4x8)
WIRE_STRUCT(Values5, CVsMsg5x8, cvs_msg5x8)
WIRE_STRUCT(OneText, CVsMsg1xStr, cvs_msg1x_str)
WIRE_STRUCT(TwoTexts, CVsMsg2xStr, cvs_msg2x_str)
WIRE_STRUCT(RawData, CVsMsg1xBytes, cvs_msg1x_bytes)
WIRE_STRUCT(Authentication, CVsMsgAuthentication, cvs_msg_authentication)
WIRE_STRUCT(Event, CVsMsgEvent, cvs_msg_event)
WIRE_STRUCT(Invite, CVsMsgInvite, cvs_msg_invite)
WIRE_STRUCT(Chat, CVsMsgChat, cvs_msg_chat)
WIRE_STRUCT(ClientStatus, CVsMsgClientStatus, cvs_msg_client_status)
WIRE_STRUCT(DisplayName, CVsMsgSetParticipantDisplayName, cvs_msg_set_participant_display_name)
WIRE_STRUCT(SipRoute, CVsMsgSipRoute, cvs_msg_sip_route)
WIRE_STRUCT(Component, CVsMsgComponent, cvs_msg_component)
WIRE_STRUCT(AssetList, CVsMsgComponentWithAssts, cvs_msg_component_with_assts)
WIRE_STRUCT(Asset, CVsMsgComponentWithAssts__CVsComponentItem, cvs_msg_component_with_assts__cvs_component_item)
WIRE_STRUCT(ParticipantList, CVsMsgParticipantList, cvs_msg_participant_list)
WIRE_STRUCT(Participant, CVsMsgParticipantList__CVParticipantItem, cvs_msg_participant_list__cvparticipant_item)
WIRE_STRUCT(LinkList, CVsMsgConferenceLinkList, cvs_msg_conference_link_list)
WIRE_STRUCT(Link, CVsMsgConferenceLinkList__CVsConferenceLinkItem,
            cvs_msg_conference_link_list__cvs_conference_link_item)
WIRE_STRUCT(ConferenceList, CVsMsgConferenceList, cvs_msg_conference_list)
WIRE_STRUCT(Conference, CVsMsgConferenceList__CVsConferenceItem, cvs_msg_conference_list__cvs_conference_item)
WIRE_STRUCT(ServerList, CVsMsgServerList, cvs_msg_server_list)
WIRE_STRUCT(Server, CVsMsgServerList__CVsServerItem, cvs_msg_server_list__cvs_server_item)

#undef WIRE_STRUCT

/// A structure with no field set, to be filled and packed. It owns nothing: its texts and arrays are borrowed.
template <class Struct>
Struct Blank() {
    Struct blank{};
    protobuf_c_message_init(&DescriptorOf<Struct>(), &blank);
    return blank;
}

/// Lends `text` to a structure. An empty text is null, which packs as empty if the field is required and is left out
/// if it is optional.
inline char* Lend(const std::string& text) {
    return text.empty() ? nullptr : const_cast<char*>(text.c_str());
}

inline std::string ReadText(const char* field) {
    return field ? field : "";
}

template <class Value, class Field>
void WriteOptional(const std::optional<Value>& value, protobuf_c_boolean& present, Field& field) {
    present = value.has_value();
    field = value.value_or(Value{});
}

template <class Value, class Field>
void ReadOptional(std::optional<Value>& value, protobuf_c_boolean present, Field field) {
    if (present) value = static_cast<Value>(field);
}

/// Keys are the low 32 bits of their field.
template <class Key>
Key ReadKey(std::uint64_t field) {
    return Key{static_cast<std::uint32_t>(field)};
}

}  // namespace wire

/// Owns a decoded structure.
template <class Struct>
class Payload : private PayloadBase {
public:
    /// Throws `protobuf_decode_error`.
    explicit Payload(std::span<const std::uint8_t> bytes)
        : m_pAttributeData(reinterpret_cast<Struct*>(unpack(wire::DescriptorOf<Struct>(), bytes))) {}

    ~Payload() override { protobuf_c_message_free_unpacked(&m_pAttributeData->base, nullptr); }

    const Struct& operator*() const { return *m_pAttributeData; }
    const Struct* operator->() const { return m_pAttributeData; }

private:
    Struct* m_pAttributeData;
};
