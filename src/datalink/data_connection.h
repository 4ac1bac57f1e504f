#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "datalink/data_token.h"
#include "datalink/hdlc/data_channel.h"
#include "datalink/hdlc/link_listener.h"
#include "datalink/port_messages/port_message.h"
#include "presence/types/enums.h"
#include "presence/types/keys.h"

class CDataEndPoint;

/// One conversation over one link. It owns the channel, turns link events into hooks of its endpoint, and declares
/// every request of every protocol; a protocol overrides `OnReceive` and the requests that it serves.
///
/// Always held by std::shared_ptr. `IsConnected`, `Send` and the requests may be called on any thread, the rest on the
/// IVP thread only. After `PrepareDestruction` the last reference may be dropped anywhere.
class CDataConnection : public LinkListener, public std::enable_shared_from_this<CDataConnection> {
public:
    enum class InviteCommand {
        Invite = 0,
        Cancel = 1,
        Accept = 2,
        Reject = 3,
        INVITE_UNKNOWN = 4,
        TimedOut = 5,
        AbortIncoming = 6,
        AbortOutgoing = 7,
        Forced = 8,
    };

    /// What happens to a contact or a contact group. An entry of a list counts as added.
    enum class ModifType { Add = 0, Remove = 1, Update = 2 };

    /// Whether a participant of a conference is a user or device of a known type, or anything else.
    enum class ConfParticipantType { Client = 0, Other = 1 };

    /// The request that an outcome belongs to.
    enum class ResponseCode { AddContactGroup = 1, AddContact = 4, FindContacts = 7, UpdateStatus = 8 };
    enum class ResponseResult { Success = 0, Failure = 2 };

    /// The endpoint outlives every use of the connection but its destruction and its requests.
    explicit CDataConnection(CDataEndPoint& endpoint, DataToken token = 0);
    ~CDataConnection() override;

    CDataConnection(const CDataConnection&) = delete;
    CDataConnection& operator=(const CDataConnection&) = delete;

    DataToken GetToken() const { return token_; }
    CDataEndPoint& GetEndPoint() const { return endpoint_; }

    /// Null until `Create`.
    CDataChannel* GetChannel() const { return channel_.get(); }

    /// Whether the link is up.
    bool IsConnected() const { return connected_; }

    /// Makes the channel. The owner calls the channel's own `Create` next, and then `Open`.
    virtual bool Create();
    virtual bool Open(const std::string& user, const std::string& remote);
    virtual void Close();

    /// Stops the link for good.
    virtual void PrepareDestruction();
    virtual void Destroy();

    /// Queues one message, also while the link is down. Returns its length, 0 without a channel, or -1 when the link
    /// refuses it.
    virtual int Send(std::span<const std::uint8_t> message);

    virtual void SetNetworkTimeout(std::chrono::seconds timeout);
    virtual void SetKeepAliveTime(std::chrono::seconds interval);

    void OnReceive(std::span<const std::uint8_t> /*message*/) override {}
    void OnReset() override;
    void OnConnected() override;
    void OnDisconnected() override;
    void OnConnectionTimeout() override {}
    void OnKeepAliveMissed() override;
    void OnKeepAliveRecovered() override;

    // Requests of a panel. The first two are logged when they reach another kind of connection.
    virtual void SetPanelReset(int kind);
    virtual void SendDumbPanelMessage(const Datacom::port_msg_t& message);
    virtual void SetStartDial() {}
    virtual void SetStopDial() {}
    virtual void SetDial(int /*digit*/) {}
    virtual void RequestVolume(int /*number*/) {}
    virtual void SetVolumeChanged(int /*conference*/, int /*volume*/) {}
    virtual void SetFieldUpdate(int /*key*/, int /*region*/, int /*value*/, const std::string& /*params*/) {}
    virtual void SetProcessingAudio(bool /*enabled*/) {}
    virtual void SetDspSilenceDetection(bool /*enabled*/) {}

    // Requests of a session. The first is logged when it reaches another kind of connection.
    virtual void OnRequestConfList(bool flag);
    virtual void DialExtension(const std::string& /*extension*/) {}
    virtual void SetPTT(int /*talk*/) {}
    virtual void Login(const std::string& /*user*/, const std::string& /*password*/) {}
    virtual void Logout() {}
    virtual void OnSelectPartition(int /*partition*/) {}
    virtual void OnSelectRole(int /*role*/) {}
    virtual void OnChangeParticipantRole(int /*role*/) {}
    virtual void OnSendConfConfLinkRequest(const Presence::ConferenceConfLinkKey&, int /*dimLevel*/, bool /*link*/) {}
    virtual void OnRequestMapOverlay() {}
    virtual void OnSelectMapOverlay(int /*overlay*/) {}
    virtual void OnSetConfUpdate(const Presence::ConferenceKey&, unsigned /*status*/) {}
    virtual void OnGetUserList() {}
    virtual void OnGetContactGroups() {}
    virtual void OnGetContacts() {}
    virtual void OnFindContacts(const std::string& /*search*/) {}
    virtual void OnivpModifyContactGroups(unsigned /*groupId*/, const std::string& /*name*/, ModifType) {}
    virtual void OnModifyContact(int /*userId*/, unsigned /*groupId*/, ModifType) {}
    virtual void OnModifyContact(const std::string& /*contact*/, ModifType) {}
    virtual void OnSetStatus(Presence::clienttype_t, int /*status*/, int /*inputs*/, int /*outputs*/) {}
    virtual void OnSetDisplayName(const std::string& /*name*/) {}
    virtual void OnSetClientMaster(int /*masterId*/, const std::string& /*parameters*/) {}
    virtual void OnSendInvite(InviteCommand, const std::string& /*userName*/, const Presence::ConferenceKey&,
                              std::uint64_t /*destination*/) {}
    virtual void OnSendChatMsg(const Presence::ParticipantKey&, const std::string& /*userName*/,
                               const std::string& /*message*/, std::uint64_t /*destination*/) {}
    virtual void OnGetPreferences() {}
    virtual void OnModifyPassword(const std::string& /*first*/, const std::string& /*second*/) {}
    virtual void OnSetICMode(int /*mode*/) {}
    virtual void OnGetAltCredentials() {}
    virtual void OnGetChannelContacts() {}
    virtual void OnGetChannelConfigurations() {}
    virtual void OnGetChannelConferences(unsigned /*channelId*/) {}
    virtual void OnGetAvailableChannels() {}
    virtual void OnAddChannelToConfiguration(unsigned /*channelId*/, int /*portIndex*/, int /*direction*/,
                                             int /*autoConnect*/, const std::string& /*extraParam*/) {}
    virtual void OnDeleteChannelFromConfiguration(unsigned /*channelId*/, int /*port*/, int /*direction*/,
                                                  const std::string& /*extraParam*/) {}

protected:
    virtual std::unique_ptr<CDataChannel> CreateChannel();

private:
    void IgnoreRequest(const char* name) const;

    CDataEndPoint& endpoint_;
    std::unique_ptr<CDataChannel> channel_;
    const DataToken token_;
    std::atomic<bool> connected_ = false;
};
