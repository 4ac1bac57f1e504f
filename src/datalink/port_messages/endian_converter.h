#pragma once

#include "datalink/port_messages/port_message.h"

/// Swaps the multi-byte fields of a port message between network order and that of a little-endian host, for a raw
/// hook that works on whole bodies. The builders and parsers of this folder keep to network order and do not need it.
///
/// A field that the message does not hold whole is left alone, so each conversion is its own inverse. Any thread.
class DPIEndianConverter {
public:
    /// A message of the panel, to network order.
    static void ConvertToBigEndian(Datacom::port_msg_t& message);
    static void ConvertToBigEndian(const Datacom::port_msg_t& message, Datacom::port_msg_t& out);

    /// A message of the matrix, from network order.
    static void ConvertToLittleEndian(Datacom::port_msg_t& message);
    static void ConvertToLittleEndian(const Datacom::port_msg_t& message, Datacom::port_msg_t& out);
};
