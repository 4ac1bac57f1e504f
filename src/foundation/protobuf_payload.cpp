#include "foundation/protobuf_payload.h"

ProtobufCMessage* PayloadBase::unpack(const ProtobufCMessageDescriptor& descriptor, ByteSpan data) {
    auto* message = protobuf_c_message_unpack(&descriptor, nullptr, data.size(), data.data());
    if (!message) throw protobuf_decode_error{};
    return message;
}

std::size_t SerializeAttributesToPayload(const ProtobufCMessage& message, ByteVector& out) {
    const auto room = ByteWriter::Appending(out).Reserve(protobuf_c_message_get_packed_size(&message));
    return room.empty() ? 0 : protobuf_c_message_pack(&message, room.data());
}
