/*
 * Joins a packetizer below to a listener above. Open can succeed only between Create and Destroy,
 * while the packetizer exists; Close does nothing outside that time. Events go up through a weak
 * pointer that is locked for each call, so one that comes after the listener has gone is dropped.
 */
#include "datalink/hdlc/data_channel.h"

#include <utility>

#include "foundation/log.h"

CDataChannel::CDataChannel(std::weak_ptr<LinkListener> connection) : connection_(std::move(connection)) {}

bool CDataChannel::Create() {
    packetizer_ = CreatePacketizer();
    // False when an override of CreatePacketizer returns null.
    return packetizer_ != nullptr;
}

void CDataChannel::Destroy() {
    packetizer_.reset();
}

bool CDataChannel::Open(const std::string& user, const std::string& remote) {
    return packetizer_ && packetizer_->Open(user, remote);
}

void CDataChannel::Close() {
    if (packetizer_) packetizer_->Close();
}

void CDataChannel::SetNetworkTimeout(std::chrono::seconds /*timeout*/) {
    FC_LOG(2, "Collections", "CDataChannel::SetNetworkTimeout - NOT implemented in this class!!!");
}

void CDataChannel::SetKeepAliveTime(std::chrono::seconds /*interval*/) {
    FC_LOG(2, "Collections", "CDataChannel::SetKeepAliveTime - NOT implemented in this class!!!");
}

void CDataChannel::OnReceive(std::span<const std::uint8_t> payload) {
    if (const auto connection = connection_.lock()) connection->OnReceive(payload);
}

std::unique_ptr<CPacketizer> CDataChannel::CreatePacketizer() {
    return std::make_unique<CPacketizer>();
}

void CDataChannel::Relay(void (LinkListener::*event)()) {
    // The locked pointer lasts until the event returns.
    if (const auto connection = connection_.lock()) (*connection.*event)();
}
