/*
 * Supplies the fallback `Send`, which logs and reports zero bytes written.
 */
#include "datalink/hdlc/packetizer.h"

#include "foundation/log.h"

int CPacketizer::Send(std::span<const std::uint8_t> /*bytes*/) {
    FC_LOG(2, "Collections", "CPacketizer: default packetizer should not be used");
    return 0;
}
