#include "datalink/data_connection.h"

#include "datalink/data_endpoint.h"
#include "foundation/log.h"

CDataConnection::CDataConnection(CDataEndPoint& endpoint, DataToken token) : endpoint_(endpoint), token_(token) {}

CDataConnection::~CDataConnection() {
    CDataConnection::Destroy();
}

bool CDataConnection::Create() {
    channel_ = CreateChannel();
    return channel_ != nullptr;
}

bool CDataConnection::Open(const std::string& user, const std::string& remote) {
    FC_LOG(32, "Collections", "CDataConnection::Open(): Opening connection");
    return channel_ && channel_->Open(user, remote);
}

void CDataConnection::Close() {
    if (channel_) channel_->Close();
}

void CDataConnection::PrepareDestruction() {
    if (channel_) channel_->PrepareDestruction();
}

void CDataConnection::Destroy() {
    channel_.reset();
    FC_LOG(32, "Collections", "CDataConnection: Destroyed");
}

int CDataConnection::Send(std::span<const std::uint8_t> message) {
    return channel_ ? channel_->Send(message) : 0;
}

void CDataConnection::SetNetworkTimeout(std::chrono::seconds timeout) {
    if (channel_) channel_->SetNetworkTimeout(timeout);
}

void CDataConnection::SetKeepAliveTime(std::chrono::seconds interval) {
    if (channel_) channel_->SetKeepAliveTime(interval);
}

void CDataConnection::OnReset() {
    if (connected_) endpoint_.OnReset(shared_from_this());
    connected_ = false;
}

void CDataConnection::OnConnected() {
    connected_ = true;
    endpoint_.OnConnected(token_);
}

void CDataConnection::OnDisconnected() {
    endpoint_.OnDisconnected(token_);
    connected_ = false;
}

void CDataConnection::OnKeepAliveMissed() {
    if (connected_) endpoint_.OnKeepAliveMissed(token_);
}

void CDataConnection::OnKeepAliveRecovered() {
    if (connected_) endpoint_.OnKeepAliveRecovered(token_);
}

void CDataConnection::SetPanelReset(int /*kind*/) {
    IgnoreRequest("SetPanelReset");
}

void CDataConnection::SendDumbPanelMessage(const Datacom::port_msg_t& /*message*/) {
    IgnoreRequest("SendDumbPanelMessage");
}

void CDataConnection::OnRequestConfList(bool /*flag*/) {
    IgnoreRequest("OnRequestConfList");
}

std::unique_ptr<CDataChannel> CDataConnection::CreateChannel() {
    return std::make_unique<CDataChannel>(weak_from_this());
}

void CDataConnection::IgnoreRequest(const char* name) const {
    FC_LOG(2, "Collections", "CDataConnection::" << name << "(): ignored by this kind of connection, token=" << token_);
}
