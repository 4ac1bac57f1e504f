/*
 * Turns the hooks that a connection calls on its endpoint into text, so that a test can compare a
 * whole run of calls with one string. Each override passes its token and the values worth showing
 * to Note, which renders them through Show and appends the finished call to calls_. Take hands
 * that string over and leaves it empty, so each comparison covers just the calls since the
 * previous one. Order and repetition are kept: a hook that comes twice or too early changes the
 * string.
 */
#pragma once

#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#include "datalink/data_endpoint.h"
#include "support/hex.h"

/// Writes each session hook down as "Name(argument,...)", with keys as their ids.
class RecordingEndpoint : public CDataEndPoint {
public:
    // The connection under test has to be added with this token, since Note marks a call that
    // carries another one and the expected strings then no longer match.
    static constexpr DataToken kToken = 77;

    /// The calls since the last time, separated by blanks.
    std::string Take() { return std::exchange(calls_, {}); }

private:
    using Text = const std::string&;
    using Server = const Presence::ServerKey&;
    using Who = const Presence::ParticipantKey&;
    using Conf = const Presence::ConferenceKey&;
    using Member = const Presence::ParticipantConfLinkKey&;
    using Rights = Presence::permission_t;
    using Data = CDataConnection;
    using U64 = std::uint64_t;

    template <class T>
    static std::string Show(const T& value) {
        // A scoped enum has no stream operator of its own, so this case comes before the streaming
        // one. Expected strings therefore hold the enumerator's number.
        if constexpr (std::is_enum_v<T>) {
            return std::to_string(static_cast<int>(value));
        } else if constexpr (requires { value.id; }) {
            // A key shows as its bare id: ParticipantKey{5} becomes 5.
            return Show(value.id);
        } else if constexpr (requires { value.participant; }) {
            // A member is named by two keys, each rendered by its own call: participant 5 in
            // conference 6 becomes 5@6.
            return Show(value.participant) + "@" + Show(value.conference);
        } else {
            // Numbers come out in decimal, a bool as 0 or 1 and a text without quotes, so an empty
            // text leaves nothing between its commas. A comma inside a text is not escaped either.
            std::ostringstream out;
            out << value;
            return out.str();
        }
    }

    template <class... Arguments>
    void Note(const char* hook, DataToken token, const Arguments&... arguments) {
        // Every argument is added with a comma in front, and the first comma is cut off at the
        // end: 7, North and desc give ",7,North,desc" and then "Partition(7,North,desc)". With no
        // arguments the list is empty, where erase(0, 1) is still valid and the result is
        // "ServerUp()".
        std::string list;
        ((list += "," + Show(arguments)), ...);
        if (!calls_.empty()) calls_ += ' ';
        // The mark becomes part of the recorded text, so a wrong token fails the ordinary
        // comparison and needs no check of its own.
        if (token != kToken) calls_ += "WRONG TOKEN ";
        calls_ += hook + ("(" + list.erase(0, 1) + ")");
    }

    // clang-format off
    void OnReceiveAuthentication(DataToken t, Server a, U64 b) override { Note("Authentication", t, a, IVPAddress{b}); }
    // Just the id and the name of the item are recorded; a change in its other parts would not
    // show.
    void OnReceiveServer(DataToken t, const CVsServerItem& a) override { Note("Server", t, a.id, a.name); }
    void OnReceiveUpdateServerUp(DataToken t) override { Note("ServerUp", t); }
    void OnReceiveForceDisconnect(DataToken t, Text a, Text b) override { Note("Disconnect", t, a, b); }
    void OnReceivePreferences(DataToken t, Text a) override { Note("Preferences", t, a); }
    void OnReceiveChangePw(DataToken t, Data::ResponseResult a) override { Note("ChangePw", t, a); }
    void OnReceiveAltCredentials(DataToken t, int a, Text b, Text c, Text d, Text e) override {
        Note("Credentials", t, a, b, c, d, e);
    }
    void OnivpResponse(DataToken t, Data::ResponseCode a, Data::ResponseResult b) override {
        Note("Response", t, a, b);
    }
    void OnReceiveDialExtensionResponse(DataToken t, int a) override { Note("Dial", t, a); }
    void OnReveicePTT(DataToken t, int a) override { Note("PTT", t, a); }
    void OnReceiveRawData(DataToken t, ByteSpan a) override { Note("Raw", t, Hex(a)); }
    // The command number stands for the whole message, so its payload is not compared.
    void OnReceiveUnknownMessage(DataToken t, const CVsMessage& a) override { Note("Unknown", t, a.GetCommand()); }
    void OnReceivePartition(DataToken t, unsigned a, Text b, Text c) override { Note("Partition", t, a, b, c); }
    // Both overloads write the same name and differ by their arguments: Partition(7,North,desc) is
    // an entry, Partition(-1) a bare result.
    void OnReceivePartition(DataToken t, int a) override { Note("Partition", t, a); }
    void OnReceiveRole(DataToken t, unsigned a, Text b, Text c) override { Note("Role", t, a, b, c); }
    void OnReceiveRole(DataToken t, int a) override { Note("Role", t, a); }
    void OnReceiveUpdateConfigRole(DataToken t) override { Note("ConfigRole", t); }
    void OnReceiveConf(DataToken t, Conf a, Rights b, Text c, Text d, int e, int f) override {
        Note("Conf", t, a, b, c, d, e, f);
    }
    void OnReceiveConf(DataToken t, int a) override { Note("Conf", t, a); }
    void OnReceiveConfRemove(DataToken t, Conf a) override { Note("ConfRemove", t, a); }
    void OnReceiveConfLink(DataToken t, const CVsConferenceLinkItem& a) override {
        // Show has no case for a pair of conference and program, so the key is taken apart here.
        Note("Link", t, a.key.conference, a.key.program, a.ifbDimLevel);
    }
    void OnReceiveConfLink(DataToken t, int a) override { Note("Link", t, a); }
    void OnReceiveConfUpdate(DataToken t, Conf a, unsigned b) override { Note("ConfUpdate", t, a, b); }
    void OnReceiveConfParticipant(DataToken t, Data::ConfParticipantType a, Member b, Presence::confrequest_t c,
                                  Text d) override { Note("Member", t, a, b, c, d); }
    void OnReceiveConfCall(DataToken t, Member a, unsigned b) override { Note("Call", t, a, b); }
    void OnReceiveConfRMK(DataToken t, Member a) override { Note("RMK", t, a); }
    void OnReceiveConferenceEvents(DataToken t, Member a, unsigned b) override { Note("ConfEvents", t, a, b); }
    void OnReceiveStatusUpdate(DataToken t, Who a, int b, const IVPAddress& c, bool d, Text e,
                               Presence::clienttype_t f) override { Note("Status", t, a, b, c, d, e, f); }
    void OnReceiveChannelStatusUpdate(DataToken t, Who a, int b, const IVPAddress& c, bool d, Text e) override {
        Note("ChannelStatus", t, a, b, c, d, e);
    }
    void OnReceiveParticipantEvents(DataToken t, Who a, unsigned b, unsigned c) override { Note("Events", t, a, b, c); }
    void OnReceiveExternalConnectionStatus(DataToken t, Who a, unsigned b) override { Note("External", t, a, b); }
    void OnReceiveSetDisplayName(DataToken t, Who a, Text b) override { Note("Name", t, a, b); }
    void OnReceiveInvite(DataToken t, Data::InviteCommand a, Text b, Conf c, U64 d) override {
        // The address arrives as a plain 64-bit number. Wrapped, it shows as four hexadecimal
        // groups: 0x0001000200030004 becomes 1:2:3:4.
        Note("Invite", t, a, b, c, IVPAddress{d});
    }
    void OnReceiveChatMsg(DataToken t, Who a, Text b, Text c, U64 d) override {
        Note("Chat", t, a, b, c, IVPAddress{d});
    }
    void OnReceiveContactGroup(DataToken t, Data::ModifType a, unsigned b, Text c) override {
        Note("Group", t, a, b, c);
    }
    void OnReceiveContactGroup(DataToken t, int a) override { Note("Group", t, a); }
    void OnReceiveContact(DataToken t, Data::ModifType a, unsigned b, unsigned c, Text d) override {
        Note("Contact", t, a, b, c, d);
    }
    void OnReceiveContact(DataToken t, int a) override { Note("Contact", t, a); }
    void OnReceiveContactFound(DataToken t, unsigned a, Text b, Text c) override { Note("Found", t, a, b, c); }
    void OnReceiveContactICMode(DataToken t, unsigned a, int b) override { Note("ICMode", t, a, b); }
    void OnReceiveAvailableChannel(DataToken t, int a, unsigned b, Text c, int d, Text e) override {
        Note("Available", t, a, b, c, d, e);
    }
    void OnReceiveChannelContact(DataToken t, int a, unsigned b, Text c, Text d, Rights e, int f, U64 g) override {
        Note("ChannelContact", t, a, b, c, d, e, f, IVPAddress{g});
    }
    void OnReceiveChannelConfiguration(DataToken t, int a, unsigned b, Text c, Text d, Text e, Text f, int g, int h,
                                       int i) override { Note("Configuration", t, a, b, c, d, e, f, g, h, i); }
    void OnReceiveChannelConference(DataToken t, int a, unsigned b, U64 c, Text d, Rights e) override {
        // Unlike the other 64-bit arguments here, c is not wrapped as an address and shows in
        // decimal: 0x10000001A becomes 4294967322.
        Note("ChannelConf", t, a, b, c, d, e);
    }
    // clang-format on

    std::string calls_;
};
