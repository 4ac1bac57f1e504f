#include "messages/message.h"

#include <ostream>

#include "messages/wire.h"

namespace {

wire::Header HeaderOf(CVsMessage::Command command) {
    auto header = wire::Blank<wire::Header>();
    header.command = command;
    return header;
}

}  // namespace

std::size_t vsPayloadContainer::Serialize(const ProtobufCMessage& outer, const ProtobufCMessage* inner,
                                          std::size_t offset) {
    resize(offset);
    const std::size_t outerSize = SerializeAttributesToPayload(outer, *this);
    return inner ? SerializeAttributesToPayload(*inner, *this) : outerSize;
}

// The header takes the payload's fields for unknown ones and skips them.
CVsMessage::CVsMessage(Bytes encoded) : command_(static_cast<Command>(Payload<wire::Header> { encoded } -> command)) {}

std::size_t CVsMessage::HeaderSize() const {
    const auto header = HeaderOf(command_);
    return protobuf_c_message_get_packed_size(&header.base);
}

void CVsMessage::Serialize(vsPayloadContainer& out, std::size_t offset) const {
    Serialize(nullptr, out, offset);
}

void CVsMessage::Serialize(const ProtobufCMessage* payload, vsPayloadContainer& out, std::size_t offset) const {
    const auto header = HeaderOf(command_);
    out.Serialize(header.base, payload, offset);
}

std::ostream& operator<<(std::ostream& out, const CVsMessage& message) {
    message.Print(out);
    return out;
}

void CVsMessage::Print(std::ostream& out) const {
    PrintLabel(out, "CVsMessage") << " )";
}

std::ostream& CVsMessage::PrintLabel(std::ostream& out, std::string_view label) const {
    return out << label << '(' << std::dec << static_cast<std::int32_t>(command_);
}

std::ostream& CVsMessage::PrintRequest(std::ostream& out, std::string_view label) const {
    return PrintLabel(out, label) << ") Request( ";
}

std::string_view CVsMessage::Loggable(std::string_view text) const {
    const bool secret = command_ == CMD_USE_ENCRYPTION_KEY || command_ == CMD_GET_ALTCREDENTIALS_OK ||
                        command_ == CMD_CHANNEL_CONFIGURATION_LIST;
    return secret ? "<hidden>" : text;
}
