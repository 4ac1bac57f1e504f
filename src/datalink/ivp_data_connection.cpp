/*
 * Ties a data link to the IVP call that carries it: the channel is built on the call, and a link
 * that drops or never comes up is reported to the call as a network time-out.
 */
#include "datalink/ivp_data_connection.h"

#include <utility>

#include "calls/ivp_connection.h"
#include "datalink/ivp_data_channel.h"

IvpDataConnection::IvpDataConnection(CDataEndPoint& endpoint, DataToken token, std::shared_ptr<IVPConnection> call)
    : CDataConnection(endpoint, token), call_(std::move(call)) {}

void IvpDataConnection::SetVolumeForIncomingUser(Presence::ParticipantKey user, Presence::ConferenceKey conference,
                                                 std::int16_t volume) {
    if (call_) call_->SetVolumeForIncomingUser(user, conference, volume);
}

void IvpDataConnection::PrepareDestruction() {
    // Set before the base tears the link down, so that a disconnection raised on the way does not
    // reach the call.
    removed_ = true;
    CDataConnection::PrepareDestruction();
}

void IvpDataConnection::OnDisconnected() {
    if (!IsConnected()) return;
    CDataConnection::OnDisconnected();
    HangUp();
}

void IvpDataConnection::OnConnectionTimeout() {
    HangUp();
}

std::unique_ptr<CDataChannel> IvpDataConnection::CreateChannel() {
    // Without a call there is nothing to carry the frames.
    if (!call_) return nullptr;
    return std::make_unique<IvpDataChannel>(weak_from_this(), call_);
}

void IvpDataConnection::HangUp() {
    // A link that was stopped on purpose has not timed out.
    if (call_ && !removed_) call_->OnNetworkTimeout();
}
