/// Where the message classes meet protobuf-c.
#pragma once

#include <protobuf-c/protobuf-c.h>

#include <stdexcept>

#include "foundation/bytes.h"

class protobuf_decode_error : public std::runtime_error {
public:
    protobuf_decode_error() : std::runtime_error("protobuf-c decode error") {}
};

/// The base of the typed payload holders.
class PayloadBase {
public:
    PayloadBase() = default;
    PayloadBase(const PayloadBase&) = delete;
    PayloadBase& operator=(const PayloadBase&) = delete;
    virtual ~PayloadBase() = default;

    /// Decodes a message, which the caller frees with protobuf_c_message_free_unpacked(message, nullptr).
    /// Throws protobuf_decode_error.
    static ProtobufCMessage* unpack(const ProtobufCMessageDescriptor& descriptor, ByteSpan data);
};

/// Appends the encoding of `message` to `out` and returns its length.
std::size_t SerializeAttributesToPayload(const ProtobufCMessage& message, ByteVector& out);
