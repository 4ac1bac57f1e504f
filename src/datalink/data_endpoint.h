#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "datalink/data_connection.h"
#include "datalink/data_token.h"
#include "datalink/panel_hooks.h"
#include "datalink/session_hooks.h"

/// The table of data connections, and the one place where they meet the client: requests go down through it by token,
/// and whatever arrives comes up through its hooks.
///
/// Look-ups and requests may be made on any thread, also from inside a hook; a request for an unknown token does
/// nothing. Whatever touches a link itself (its timing, removal, `Destroy`, the destructor) belongs on the IVP thread,
/// or on any once the scheduler has stopped.
class CDataEndPoint : public SessionHooks, public PanelHooks {
public:
    CDataEndPoint() = default;

    /// Stops the links that are left, without raising a subclass's hooks.
    ~CDataEndPoint() override;

    CDataEndPoint(const CDataEndPoint&) = delete;
    CDataEndPoint& operator=(const CDataEndPoint&) = delete;

    /// Start-up and tear-down, for a subclass that needs them.
    virtual int Create() { return 0; }
    virtual void Destroy() {}

    /// A token that is taken keeps the connection that it has.
    virtual void AddConnection(const std::shared_ptr<CDataConnection>& connection);

    /// Takes the connection out of the table and stops its link.
    virtual void RemoveConnection(DataToken token);
    void RemoveConnection(const std::shared_ptr<CDataConnection>& connection);

    bool HasConnection(DataToken token) const;

    /// Null for an unknown token.
    std::shared_ptr<CDataConnection> LookupConnection(DataToken token) const;

    // Hooks of the link, raised on the IVP thread.
    virtual void OnConnected(DataToken) {}
    virtual void OnDisconnected(DataToken) {}
    virtual void OnKeepAliveMissed(DataToken) {}
    virtual void OnKeepAliveRecovered(DataToken) {}
    virtual void OnReset(const std::shared_ptr<CDataConnection>&) {}

    /// How long the peer may be silent before the link is given up.
    void SetNetworkTimeout(DataToken token, std::chrono::seconds timeout);

    /// How long this end may be silent. The peer is allowed one second more before a keep-alive counts as missed.
    void SetKeepAliveTime(DataToken token, std::chrono::seconds interval);

    // Requests of a panel.
    void SetPanelReset(DataToken token, int kind);
    void SetFieldUpdate(DataToken token, int key, int region, int value, const std::string& params);
    void SetProcessingAudio(DataToken token, bool enabled);
    void SetDspSilenceDetection(DataToken token, bool enabled);
    void SetStartDial(DataToken token);
    void SetStopDial(DataToken token);
    void SetDial(DataToken token, int digit);
    void RequestVolume(DataToken token, int number);
    void SetVolumeChanged(DataToken token, int conference, int volume);

    // Telephony of a panel.
    void SendReceiveSipDialOutReply(DataToken token, bool success, int reason);
    void SendRecieveSipDisconnectOutboundCallReply(DataToken token, bool success, int reason);
    void NotifyIncomingSipCall(DataToken token, const std::string& callerInfo);
    void NotifyDisconnectedSipCall(DataToken token, int reason);
    void NotifyIncomingSipDialInfo(DataToken token, const std::string& callerInfo);
    void NotifyIncomingSipCliInfo(DataToken token, const std::string& callerInfo);

    // Requests of a session.
    void SelectPartition(DataToken token, int partition);
    void SelectRole(DataToken token, int role);
    void ChangeParticipantRole(DataToken token, int role);
    void RequestConfList(DataToken token, bool flag);
    void SetConfUpdate(DataToken token, const Presence::ConferenceKey& conference, int status);
    void SendConfConfLinkRequest(DataToken token, const Presence::ConferenceConfLinkKey& key, int dimLevel, bool link);
    void DialExtension(DataToken token, const std::string& extension);
    void SetPTT(DataToken token, int talk);
    void GetContactGroups(DataToken token);
    void ivpModifyContactGroups(DataToken token, int groupId, const std::string& name, CDataConnection::ModifType kind);
    void GetContacts(DataToken token);
    void FindContacts(DataToken token, const std::string& search);
    void ModifyContact(DataToken token, int userId, int groupId, CDataConnection::ModifType kind);
    void ModifyContact(DataToken token, const std::string& contact, CDataConnection::ModifType kind);
    void SetDisplayName(DataToken token, const std::string& name);
    void SetStatus(DataToken token, Presence::clienttype_t type, int status, int inputs, int outputs);
    void SetClientMaster(DataToken token, int masterId, const std::string& parameters);
    void SetICMode(DataToken token, int mode);
    void GetPreferences(DataToken token);
    void SendInvite(DataToken token, CDataConnection::InviteCommand command, const std::string& userName,
                    const Presence::ConferenceKey& conference, std::uint64_t destination);
    void SendChatMsg(DataToken token, const Presence::ParticipantKey& participant, const std::string& userName,
                     const std::string& message, std::uint64_t destination);
    void ModifyPassword(DataToken token, const std::string& first, const std::string& second);
    void GetAltCredentials(DataToken token);
    void GetAvailableChannels(DataToken token);
    void GetChannelContacts(DataToken token);
    void GetChannelConfigurations(DataToken token);
    void GetChannelConferences(DataToken token, unsigned channelId);
    void AddChannelToConfiguration(DataToken token, unsigned channelId, int portIndex, int direction, int autoConnect,
                                   const std::string& extraParam);
    void DeleteChannelFromConfiguration(DataToken token, unsigned channelId, int port, int direction,
                                        const std::string& extraParam);

private:
    /// Guards the table alone: it is never held while a connection or a hook runs.
    mutable std::mutex mutex_;
    std::map<DataToken, std::shared_ptr<CDataConnection>> connections_;
};
