// The requests of CDataEndPoint: each finds its connection and calls it with the table unlocked.

#include <type_traits>

#include "datalink/data_endpoint.h"
#include "datalink/port_messages/from_panel.h"
#include "foundation/log.h"

namespace {

constexpr const char* kModule = "Collections";

/// The copy of the pointer keeps the connection alive, should another thread remove it meanwhile.
template <class... Parameters>
void Forward(const CDataEndPoint& endpoint, DataToken token, void (CDataConnection::*request)(Parameters...),
             std::type_identity_t<Parameters>... arguments) {
    // The parameter types come from the member pointer alone: std::type_identity_t keeps the
    // arguments out of deduction, so each converts to the type that the request declares. A
    // reference stays a reference down to the connection, with no copy in between. The call is
    // virtual, so a protocol's override runs, or the base version where there is none.
    if (const auto connection = endpoint.LookupConnection(token)) (*connection.*request)(arguments...);
}

/// Brackets a request with two log lines, whether or not its token is known.
class LookupTrace {
public:
    // With token 5 and the names A and B, the first line reads "A(): LookupConnection(5)" and the
    // last "B(): Unlocking connection(5)".
    LookupTrace(DataToken token, const char* before, const char* after) : token_(token), after_(after) {
        FC_LOG(8, kModule, before << "(): LookupConnection(" << token << ")");
    }
    LookupTrace(DataToken token, const char* name) : LookupTrace(token, name, name) {}
    // Runs when the caller's scope ends, after the request has returned. The table was unlocked
    // long before, inside LookupConnection, so this line marks the end of the request and not the
    // release of a mutex.
    ~LookupTrace() { FC_LOG(8, kModule, after_ << "(): Unlocking connection(" << token_ << ")"); }

private:
    DataToken token_;
    // Points at the caller's text without a copy, so the text must outlive the trace. String
    // literals do.
    const char* after_;
};

}  // namespace

// The connection is called directly on the calling thread and nothing is queued here, which is why
// the IVP thread itself has to make this call.
void CDataEndPoint::SetNetworkTimeout(DataToken token, std::chrono::seconds timeout) {
    Forward(*this, token, &CDataConnection::SetNetworkTimeout, timeout);
}

void CDataEndPoint::SetKeepAliveTime(DataToken token, std::chrono::seconds interval) {
    Forward(*this, token, &CDataConnection::SetKeepAliveTime, interval);
}

// A connection that does not override this request logs it. Most other panel requests, such as
// SetDial, have an empty base version and leave no sign that nobody served them.
void CDataEndPoint::SetPanelReset(DataToken token, int kind) {
    Forward(*this, token, &CDataConnection::SetPanelReset, kind);
}

void CDataEndPoint::SetFieldUpdate(DataToken token, int key, int region, int value, const std::string& params) {
    Forward(*this, token, &CDataConnection::SetFieldUpdate, key, region, value, params);
}

void CDataEndPoint::SetProcessingAudio(DataToken token, bool enabled) {
    Forward(*this, token, &CDataConnection::SetProcessingAudio, enabled);
}

void CDataEndPoint::SetDspSilenceDetection(DataToken token, bool enabled) {
    Forward(*this, token, &CDataConnection::SetDspSilenceDetection, enabled);
}

void CDataEndPoint::SetStartDial(DataToken token) {
    Forward(*this, token, &CDataConnection::SetStartDial);
}

void CDataEndPoint::SetStopDial(DataToken token) {
    Forward(*this, token, &CDataConnection::SetStopDial);
}

void CDataEndPoint::SetDial(DataToken token, int digit) {
    Forward(*this, token, &CDataConnection::SetDial, digit);
}

void CDataEndPoint::RequestVolume(DataToken token, int number) {
    Forward(*this, token, &CDataConnection::RequestVolume, number);
}

void CDataEndPoint::SetVolumeChanged(DataToken token, int conference, int volume) {
    Forward(*this, token, &CDataConnection::SetVolumeChanged, conference, volume);
}

void CDataEndPoint::SendReceiveSipDialOutReply(DataToken token, bool success, int reason) {
    FC_LOG(16, kModule, "CDataEndPoint::SendReceiveSipDialOutReply success " << success << " reason " << reason);
    // The message is built before the look-up, so also for an unknown token, and it lasts only
    // until this statement ends. The connection gets a reference to it, so an override that needs
    // it later must take its own copy.
    Forward(*this, token, &CDataConnection::SendDumbPanelMessage, Datacom::SipDialOutReply(success, reason));
}

void CDataEndPoint::SendRecieveSipDisconnectOutboundCallReply(DataToken token, bool success, int reason) {
    FC_LOG(16, kModule,
           "CDataEndPoint::SendRecieveSipDisconnectOutboundCallReply success " << success << " reason " << reason);
    Forward(*this, token, &CDataConnection::SendDumbPanelMessage,
            Datacom::SipDisconnectOutboundCallReply(success, reason));
}

void CDataEndPoint::NotifyIncomingSipCall(DataToken token, const std::string& callerInfo) {
    FC_LOG(16, kModule, "CDataEndPoint::NotifyIncomingSipCall callerInfo " << callerInfo);
    // The telephony notices and replies all go through SendDumbPanelMessage. What sets them apart
    // is the message, so another kind of notice needs no further method in the connection.
    Forward(*this, token, &CDataConnection::SendDumbPanelMessage, Datacom::SipIncomingCall(callerInfo));
}

void CDataEndPoint::NotifyDisconnectedSipCall(DataToken token, int reason) {
    FC_LOG(16, kModule, "CDataEndPoint::NotifyDisconnectedSipCall reason " << reason);
    Forward(*this, token, &CDataConnection::SendDumbPanelMessage, Datacom::SipDisconnectedCall(reason));
}

void CDataEndPoint::NotifyIncomingSipDialInfo(DataToken token, const std::string& callerInfo) {
    FC_LOG(16, kModule, "CDataEndPoint::NotifyIncomingSipDialInfo callerInfo " << callerInfo);
    Forward(*this, token, &CDataConnection::SendDumbPanelMessage, Datacom::SipDialInfo(callerInfo));
}

void CDataEndPoint::NotifyIncomingSipCliInfo(DataToken token, const std::string& callerInfo) {
    FC_LOG(16, kModule, "CDataEndPoint::NotifyIncomingSipCliInfo callerInfo " << callerInfo);
    Forward(*this, token, &CDataConnection::SendDumbPanelMessage, Datacom::SipCliInfo(callerInfo));
}

// On a connection that does not override the request, the empty base version takes it and the
// caller learns nothing of that, as there is no result.
void CDataEndPoint::SelectPartition(DataToken token, int partition) {
    Forward(*this, token, &CDataConnection::OnSelectPartition, partition);
}

void CDataEndPoint::SelectRole(DataToken token, int role) {
    Forward(*this, token, &CDataConnection::OnSelectRole, role);
}

void CDataEndPoint::ChangeParticipantRole(DataToken token, int role) {
    Forward(*this, token, &CDataConnection::OnChangeParticipantRole, role);
}

// The one request of a session that the base connection logs instead of dropping in silence.
void CDataEndPoint::RequestConfList(DataToken token, bool flag) {
    Forward(*this, token, &CDataConnection::OnRequestConfList, flag);
}

void CDataEndPoint::SetConfUpdate(DataToken token, const Presence::ConferenceKey& conference, int status) {
    // The cast keeps the bits and drops the sign: 3 stays 3, while -1 reaches the connection as
    // 4294967295 where unsigned has 32 bits.
    Forward(*this, token, &CDataConnection::OnSetConfUpdate, conference, static_cast<unsigned>(status));
}

void CDataEndPoint::SendConfConfLinkRequest(DataToken token, const Presence::ConferenceConfLinkKey& key, int dimLevel,
                                            bool link) {
    Forward(*this, token, &CDataConnection::OnSendConfConfLinkRequest, key, dimLevel, link);
}

void CDataEndPoint::DialExtension(DataToken token, const std::string& extension) {
    Forward(*this, token, &CDataConnection::DialExtension, extension);
}

void CDataEndPoint::SetPTT(DataToken token, int talk) {
    Forward(*this, token, &CDataConnection::SetPTT, talk);
}

void CDataEndPoint::GetContactGroups(DataToken token) {
    Forward(*this, token, &CDataConnection::OnGetContactGroups);
}

void CDataEndPoint::ivpModifyContactGroups(DataToken token, int groupId, const std::string& name,
                                           CDataConnection::ModifType kind) {
    // Callers pass a signed group and the connection takes an unsigned one. No value is refused
    // here, so a negative group arrives as a very large number.
    Forward(*this, token, &CDataConnection::OnivpModifyContactGroups, static_cast<unsigned>(groupId), name, kind);
}

void CDataEndPoint::GetContacts(DataToken token) {
    Forward(*this, token, &CDataConnection::OnGetContacts);
}

void CDataEndPoint::FindContacts(DataToken token, const std::string& search) {
    Forward(*this, token, &CDataConnection::OnFindContacts, search);
}

void CDataEndPoint::ModifyContact(DataToken token, int userId, int groupId, CDataConnection::ModifType kind) {
    // Forward cannot be used here: OnModifyContact is overloaded, so its bare address would not
    // tell the template which parameter types to deduce. The local pointer does the same job and
    // holds the connection until the call returns.
    if (const auto connection = LookupConnection(token)) {
        connection->OnModifyContact(userId, static_cast<unsigned>(groupId), kind);
    }
}

void CDataEndPoint::ModifyContact(DataToken token, const std::string& contact, CDataConnection::ModifType kind) {
    // The string selects the overload that has no group, so this form changes a contact without
    // naming one.
    if (const auto connection = LookupConnection(token)) connection->OnModifyContact(contact, kind);
}

void CDataEndPoint::SetDisplayName(DataToken token, const std::string& name) {
    Forward(*this, token, &CDataConnection::OnSetDisplayName, name);
}

void CDataEndPoint::SetStatus(DataToken token, Presence::clienttype_t type, int status, int inputs, int outputs) {
    Forward(*this, token, &CDataConnection::OnSetStatus, type, status, inputs, outputs);
}

void CDataEndPoint::SetClientMaster(DataToken token, int masterId, const std::string& parameters) {
    Forward(*this, token, &CDataConnection::OnSetClientMaster, masterId, parameters);
}

void CDataEndPoint::SetICMode(DataToken token, int mode) {
    // The trace needs a name. An unnamed temporary would be destroyed at once and write both lines
    // before the request ran; a local lives until the method returns, so the request falls between
    // them.
    const LookupTrace trace{token, "SetICMode"};
    Forward(*this, token, &CDataConnection::OnSetICMode, mode);
}

void CDataEndPoint::GetPreferences(DataToken token) {
    Forward(*this, token, &CDataConnection::OnGetPreferences);
}

void CDataEndPoint::SendInvite(DataToken token, CDataConnection::InviteCommand command, const std::string& userName,
                               const Presence::ConferenceKey& conference, std::uint64_t destination) {
    // The command is cast because a scoped enum has no stream output of its own, so Accept shows
    // as 2. std::hex comes after the token and the command, which therefore stay decimal; a
    // destination of 255 shows as ff.
    FC_LOG(8, kModule,
           "CDataEndPoint::SendInvite( token:" << token << ", cmd:" << static_cast<int>(command) << ", sourceUser:'"
                                               << userName << "', confId:" << conference.hex()
                                               << ", destIVP:" << std::hex << destination << " )");
    // Written by hand because this request logs just the opening line. A LookupTrace would add a
    // closing one.
    FC_LOG(8, kModule, "SendInvite(): LookupConnection(" << token << ")");
    Forward(*this, token, &CDataConnection::OnSendInvite, command, userName, conference, destination);
}

void CDataEndPoint::SendChatMsg(DataToken token, const Presence::ParticipantKey& participant,
                                const std::string& userName, const std::string& message, std::uint64_t destination) {
    // The destination is in hexadecimal here too. Neither the token nor the participant is logged,
    // so this line alone does not tell which connection was meant.
    FC_LOG(8, kModule,
           "CDataEndPoint::SendChatMsg(): userName:" << userName << ", Message:" << message << ",Dest:" << std::hex
                                                     << destination);
    Forward(*this, token, &CDataConnection::OnSendChatMsg, participant, userName, message, destination);
}

void CDataEndPoint::ModifyPassword(DataToken token, const std::string& first, const std::string& second) {
    // Only the token is logged. The two texts are passwords and have to stay out of this line.
    FC_LOG(8, kModule, "CDataEndPoint::ModifyPassword( " << token << " )");
    Forward(*this, token, &CDataConnection::OnModifyPassword, first, second);
}

void CDataEndPoint::GetAltCredentials(DataToken token) {
    const LookupTrace trace{token, "GetAltCredentials"};
    Forward(*this, token, &CDataConnection::OnGetAltCredentials);
}

void CDataEndPoint::GetAvailableChannels(DataToken token) {
    const LookupTrace trace{token, "GetAvailableChannels"};
    Forward(*this, token, &CDataConnection::OnGetAvailableChannels);
}

void CDataEndPoint::GetChannelContacts(DataToken token) {
    // The closing line bears another name than the opening one, so the two can be paired by token
    // and position but not by name.
    const LookupTrace trace{token, "GetChannelContacts", "GetObservedChannels"};
    Forward(*this, token, &CDataConnection::OnGetChannelContacts);
}

void CDataEndPoint::GetChannelConfigurations(DataToken token) {
    const LookupTrace trace{token, "GetChannelConfigurations", "GetChannelsConfiguration"};
    Forward(*this, token, &CDataConnection::OnGetChannelConfigurations);
}

void CDataEndPoint::GetChannelConferences(DataToken token, unsigned channelId) {
    // Both lines carry the token alone; the channel that was asked for does not appear in them.
    const LookupTrace trace{token, "GetChannelConferences", "GetChannelConfList"};
    Forward(*this, token, &CDataConnection::OnGetChannelConferences, channelId);
}

void CDataEndPoint::AddChannelToConfiguration(DataToken token, unsigned channelId, int portIndex, int direction,
                                              int autoConnect, const std::string& extraParam) {
    // A search of the log for AddChannelToConfiguration finds the closing line only, since the
    // opening one spells the name with a 2.
    const LookupTrace trace{token, "AddChannel2Configuration", "AddChannelToConfiguration"};
    Forward(*this, token, &CDataConnection::OnAddChannelToConfiguration, channelId, portIndex, direction, autoConnect,
            extraParam);
}

void CDataEndPoint::DeleteChannelFromConfiguration(DataToken token, unsigned channelId, int port, int direction,
                                                   const std::string& extraParam) {
    const LookupTrace trace{token, "DeleteChannelFromConfiguration"};
    // The port and the direction are passed on as they came, with no range check at this level.
    Forward(*this, token, &CDataConnection::OnDeleteChannelFromConfiguration, channelId, port, direction, extraParam);
}
