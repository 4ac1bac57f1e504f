/*
 * Drives a session connection from both ends without a network. For the incoming side, small
 * builders make frames from a peer, the fake channel delivers them, and the recorded hooks are
 * compared with a string. For the outgoing side, a request is called on the session and the bytes
 * left in the channel are compared with To(). Both records are emptied by reading them, so each
 * check sees just what happened since the one before. Time is stepped by hand, because log lines
 * are throttled by it and several tests count them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "datalink/support/fake_channel.h"
#include "foundation/logging/log_throttle.h"
#include "messages/data_frame.h"
#include "protocols/session/session_connection.h"
#include "recording_endpoint.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"

namespace {

using namespace Presence;
using namespace std::string_literals;
using Command = CVsMessage::Command;
using Invite = CDataConnection::InviteCommand;
using Modif = CDataConnection::ModifType;

constexpr DataToken kToken = RecordingEndpoint::kToken;
constexpr IVPAddress kPeer{1, 2, 3, 4};
// Added to an id, it sets bits above the low 32. The hook must still report the small id:
// kHighHalf + 3 arrives as 3.
constexpr std::uint64_t kHighHalf = 0x500000000;  // What a key must lose.

// The first address is the sender's. Hooks that report where a message came from, such as those
// for chats and invitations, therefore show 1:2:3:4.
ByteVector Frame(const CVsMessage& message) {
    return IVP_DataFrame{kPeer, IVPAddress{9, 9, 9, 9}, message};
}

// Frames from the peer.

ByteVector Bare(unsigned command) {
    return Frame(CVsMessage{Command{command}});
}

ByteVector Number(unsigned command, std::uint64_t value = 0) {
    return Frame(CVsMsg1x8{Command{command}, value});
}

ByteVector Numbers(unsigned command, std::uint64_t first, std::uint64_t second) {
    return Frame(CVsMsg2x8{Command{command}, first, second});
}

ByteVector Text(unsigned command, std::string_view text) {
    return Frame(CVsMsgStr{Command{command}, text});
}

// The id 7 and the text "desc" turn up in the expected hooks, while "key" does not. For the
// channel commands the name carries a whole list of "key=value" parts.
ByteVector Entry(unsigned command, std::string_view name) {
    return Frame(CVsMsgComponentExt{Command{command}, 7, name, "key", "desc"});
}

// One list class serves several commands, so the command is set after the list is built: a server
// list is sent as 2902, 2911 and 2912.
template <class List, class Item>
ByteVector Items(unsigned command, std::vector<Item> items) {
    List list{std::move(items)};
    list.SetCommand(Command{command});
    return Frame(list);
}

// These are pointers to finished instances, not templates. Their parameter types are fixed, which
// lets a test pass a braced list, even an empty one, from which Item could not be deduced.
constexpr auto Servers = Items<CVsMsgServerList, CVsServerItem>;
constexpr auto Conferences = Items<CVsMsgConferenceList, CVsConferenceItem>;
constexpr auto Links = Items<CVsMsgConferenceLinkList, CVsConferenceLinkItem>;
constexpr auto Members = Items<CVsMsgParticipantList, CVsParticipantItem>;

// The two optionals matter most: an entry without call or events differs from one that holds false
// or 0, and the tests rely on that.
CVsParticipantItem Member(unsigned type, unsigned status, std::optional<bool> call, std::optional<unsigned> events) {
    return {ParticipantKey{5}, ConferenceKey{6}, "Bo", type, status, call, {}, events, {}};
}

// Frames that the peer should get.

constexpr const char* kQvm = "7fffffff00000000";
// Addresses are written as 16 hexadecimal digits, four for each group, as they stand in a sent
// frame.
constexpr const char* kRouter = "7fffffffffff0000";
constexpr const char* kPresence = "7fffffffff000000";
constexpr const char* kToPeer = "0001000200030004";

// Builds the expected hexadecimal text of a whole frame: eight bytes that hold 1, the destination,
// then the message. Passing the message through FromHex and Hex removes its blanks, so tests can
// group the bytes freely. The tail is given as plain text and must match the length byte that ends
// the message part, as in "12 02" before "bo".
std::string To(const char* address, const std::string& message, std::string_view tail = {}) {
    return "0000000000000001"s + address + Hex(FromHex(message)) + Hex(AsBytes(tail));
}

class Session : public testing::Test {
protected:
    struct Case {
        ByteVector frame;
        std::string hooks;
    };

    // Runs the cases in order on one connection, so state left by an earlier case or request stays
    // in force. Frames sent before the call must have been read with Sent() first, because the
    // last check demands that nothing is waiting to go out.
    void ExpectHooks(std::initializer_list<Case> cases) {
        for (const auto& entry : cases) {
            channel.OnReceive(entry.frame);
            EXPECT_EQ(endpoint.Take(), entry.hooks) << Hex(entry.frame);
            clock.Advance(LogThrottle::kPeriod);  // So that each case's line is written.
        }
        EXPECT_EQ(Sent(), "");
    }

    // Joins all waiting frames without a separator, so an extra frame makes the text longer and
    // fails the comparison.
    std::string Sent() {
        std::string frames;
        for (const auto& frame : channel.TakeSent()) frames += Hex(frame);
        return frames;
    }

    // The order of these members counts. The clock and the log capture come first, so they exist
    // before the connection does and outlive the endpoint. The session is looked up by its token,
    // which works only after the line above it has added the connection.
    ManualClock clock;
    LogCapture log;  // With every level on, every log statement runs too.
    RecordingEndpoint endpoint;
    FakeChannel& channel = AddOverFakeChannel<CSessDataConnection>(endpoint, kToken);
    CDataConnection& session = *endpoint.LookupConnection(kToken);
};

TEST_F(Session, AccountMessagesReachTheirHooks) {
    const std::vector<CVsServerItem> servers{{ServerKey{1}, "a"}, {ServerKey{2}, "b"}};
    // Worked cases for the 1055 text: it is split at ";" and each part at its first "=", so
    // "passwd=p=q" gives p=q. A repeated key takes its last value, here b for uname. A bare
    // "hostname" yields its own name as the value. Parts with other keys are joined without a
    // separator, so "x=1" and "y" end up as x=1y.
    ExpectHooks({
        {Numbers(11000, kHighHalf + 3, 0x000A000B000C0000), "Authentication(3,a:b:c:0)"},
        {Servers(2902, servers), "Server(1,a) Server(2,b)"},
        {Servers(2911, servers), "Server(1,a) Server(2,b)"},
        {Servers(2912, servers), ""},
        {Number(21030), "ServerUp()"},
        {Number(10023), "ConfigRole()"},
        {Entry(2002, "North"), "Partition(7,North,desc)"},
        {Bare(2005), "Partition(-1)"},
        {Number(2009), "Partition(-2)"},  // A payload that nobody reads does no harm.
        {Bare(2509), ""},
        {Entry(3002, "Camera"), "Role(7,Camera,desc)"},
        {Bare(3005), "Role(-1)"},
        {Bare(3009), "Role(-2)"},
        {Bare(3505), "Role(1)"},
        {Bare(3509), "Role(-1)"},
        {Text(14002, "a=1"), "Preferences(a=1)"},
        {Number(14005), "Preferences()"},
        {Bare(1005), "ChangePw(0)"},
        {Bare(1009), "ChangePw(2)"},
        {Text(1055, "hostname=h;uname=u;passwd=p=q;"), "Credentials(1055,h,u,p=q,)"},
        {Text(1055, "uname=a;x=1;y;uname=b;hostname"), "Credentials(1055,hostname,b,,x=1y)"},
        {Bare(1057), "Credentials(1057,,,,)"},
        {Bare(1059), "Credentials(1059,,,,)"},
        {Text(16000, "reason=busy;codec=a=b"), "Disconnect(busy,a=b)"},
        {Text(16000, ""), "Disconnect(,)"},
    });
}

TEST_F(Session, SomeMessagesAreOnlyLoggedAndOthersUnknown) {
    // An empty hook string means that the endpoint hears nothing, which differs from the unknown
    // hook: 10020 is just logged, while its neighbour 10021 is handed on as unknown.
    ExpectHooks({
        {Number(4000), ""},
        {Bare(4005), ""},
        {Number(4009), ""},
        {Text(17500, "key"), ""},
        {Frame(CVsMsgComponent{Command{10020}, 1, "n", "d"}), ""},
        {Text(10021, "name"), "Unknown(10021)"},
        {Numbers(21005, 1, 2), "Unknown(21005)"},
    });
    // Commands 4000, 4005 and 4009 write the same text. They count as three lines only because
    // ExpectHooks moves the clock on after each case.
    EXPECT_EQ(log.Count("CSessDataConnection::HandleError"), 3);
    EXPECT_TRUE(log.Contains("HandleUseEncryptionKey(UNSUPPORTED MESSAGE) - token=77"));
    EXPECT_TRUE(log.Contains("(UNSUPPORTED MESSAGE) - token=77, message=CVsMsgComponent(10020)"));
}

TEST_F(Session, JoiningAPartitionAsksForItsRoles) {
    // ExpectHooks does not fit here, since it demands that nothing is sent and this message must
    // trigger a request.
    channel.OnReceive(Bare(2505));
    // The bytes after 08 are the command in groups of seven bits, lowest first: b8 17 is 56 + 23 *
    // 128 = 3000. No second message from the peer is needed to set it off.
    EXPECT_EQ(Sent(), To(kQvm, "08 b8 17 10 00"));
    EXPECT_EQ(endpoint.Take(), "");
}

TEST_F(Session, ConferenceMessagesReachTheirHooks) {
    // The program id 0x10000 shows as 65536 in the recorded hook.
    const CVsConferenceLinkItem link{{ConferenceKey{1}, ConferenceKey{0x10000}}, 3};
    // In the first case the optional flag has three outcomes: false reports 0, a missing flag
    // reports 2, and true turns the entry into ConfRemove. An empty conference list reports
    // nothing, but an empty link list reports Link(-1). For 9509 the second number is replaced by
    // 4294967295, whatever was sent. In the Call and ConfEvents lists an entry is skipped when its
    // optional is missing, while false and 0 are reported.
    ExpectHooks({
        {Conferences(9002, {{ConferenceKey{1}, "A", "a", "", false, 9},
                            {ConferenceKey{2}, "B", "b", "", true},
                            {ConferenceKey{3}, "C", "c"}}),
         "Conf(1,9,A,a,0,3) ConfRemove(2) Conf(3,0,C,c,2,3)"},
        {Conferences(9002, {}), ""},
        {Links(9702, {link, link}), "Link(1,65536,3) Link(1,65536,3)"},
        {Links(9703, {link}), ""},
        {Links(9702, {}), "Link(-1)"},
        {Links(9703, {}), "Link(-1)"},
        {Numbers(9505, kHighHalf + 6, kHighHalf + 2), "ConfUpdate(6,2)"},
        {Numbers(9509, 6, 2), "ConfUpdate(6,4294967295)"},
        {Members(9625, {Member(11, 0, true, 8), Member(11, 3, false, 0)}), "Member(0,5@6,0,Bo) Member(0,5@6,3,Bo)"},
        {Members(21011, {Member(1, 0, true, {}), Member(1, 0, {}, {}), Member(1, 0, false, {})}),
         "Call(5@6,1) Call(5@6,0)"},
        {Members(21065, {Member(1, 0, {}, 0), Member(1, 0, {}, {}), Member(1, 0, {}, 8)}),
         "ConfEvents(5@6,0) ConfEvents(5@6,8)"},
        {Members(21021, {Member(1, 0, {}, {})}), "RMK(5@6)"},
        {Numbers(21015, 6, 1), ""},
        {Numbers(21019, 6, 1), ""},
        {Number(21025), ""},
        {Number(21029), ""},
        {Bare(5005), "Dial(1)"},
        {Bare(5009), "Dial(-1)"},
    });
    // Cases without a hook must still have been decoded and handled; a frame thrown away would
    // look the same to the endpoint.
    EXPECT_FALSE(log.Contains("dropped"));
}

TEST_F(Session, ParticipantsTypeDecidesWhatItsListEntryReports) {
    // Call and events are set in every entry, so the type alone decides whether they are reported.
    const auto entry = [](unsigned type) { return Members(9630, {Member(type, 2, true, 8)}); };
    ExpectHooks({{entry(1), "Member(0,5@6,2,Bo)"}});
    // The values sit at the edges of the accepted types: 18 and 22 belong here, while 19 and 21
    // are in the list below, as are 26, 28 and 31 next to 25, 29 and 30.
    for (const unsigned type : {9, 18, 22, 25, 29, 30, 40, 99}) {
        ExpectHooks({{entry(type), "Member(0,5@6,2,Bo) Call(5@6,1) ConfEvents(5@6,8)"}});
    }
    // These types change the first number to 1 and suppress the call and the events. The -1
    // becomes 4294967295, the largest unsigned type.
    for (const unsigned type : {0, 2, 8, 19, 21, 26, 28, 31, 100, -1})
        ExpectHooks({{entry(type), "Member(1,5@6,2,Bo)"}});
}

TEST_F(Session, ParticipantsTypeDecidesHowItsStatusIsReported) {
    const auto status = [](unsigned type) {
        return Frame(
            CVsMsgClientStatus{ParticipantKey{5}, clienttype_t{type}, kPeer, clientstatus_t::Online, true, "Bo", 6, 3});
    };
    // The events and the external status follow whatever the type is, even when no status hook is
    // called at all.
    const std::string rest = "Events(5,6,0) External(5,3)";
    // These types are all reported as 0; the ones in the next loop keep their own number.
    for (const unsigned type : {1, 40, 99}) ExpectHooks({{status(type), "Status(5,4,1:2:3:4,1,Bo,0) " + rest}});
    for (const unsigned type : {8, 18, 22, 27, 29}) {
        ExpectHooks({{status(type), "Status(5,4,1:2:3:4,1,Bo," + std::to_string(type) + ") " + rest}});
    }
    ExpectHooks({{status(2), "ChannelStatus(5,4,1:2:3:4,1,Bo) " + rest}});
    for (const unsigned type : {0, 3, 7, 19, 21, 30}) ExpectHooks({{status(type), rest}});

    // A message with just the participant set calls no hook, so each part is reported only if it
    // is present. Setting the events then brings back that one hook alone.
    CVsMsgClientStatus partial{ParticipantKey{5}};
    ExpectHooks({{Frame(partial), ""}});
    partial.SetEvents(1, 3);
    ExpectHooks({{Frame(partial), "Events(5,1,3)"}});
}

TEST_F(Session, ParticipantMessagesReachTheirHooks) {
    // Chat messages carry no sender address of their own here: 1:2:3:4 is taken from the frame.
    // The typing marker is passed on as ordinary text when it arrives.
    ExpectHooks({
        {Bare(8305), "Response(8,0)"},
        {Bare(8309), "Response(8,2)"},
        {Frame(CVsMsgSetParticipantDisplayName{ParticipantKey{5}, "Bo"}), "Name(5,Bo)"},
        {Frame(CVsMsgChat{kHighHalf + 5, "bo", "hi"}), "Chat(5,bo,hi,1:2:3:4)"},
        {Frame(CVsMsgChat{5, "bo", "@@__typing__@@"}), "Chat(5,bo,@@__typing__@@,1:2:3:4)"},
        {Frame(CVsMsgBytes{Command{24000}, FromHex("00 7e")}), "Raw(007e)"},
    });
}

TEST_F(Session, InvitationsMapToTheirCommandsBothWays) {
    // Kind 4 is left out because it has no command of its own. Each header spells the command next
    // to it: e0 5d is 96 + 93 * 128 = 12000.
    const struct {
        int kind;
        unsigned command;
        const char* header;
    } kinds[] = {{0, 12000, "08 e0 5d"}, {1, 12009, "08 e9 5d"}, {2, 12002, "08 e2 5d"}, {3, 12005, "08 e5 5d"},
                 {5, 12006, "08 e6 5d"}, {6, 12010, "08 ea 5d"}, {7, 12011, "08 eb 5d"}, {8, 12012, "08 ec 5d"}};
    for (const auto& entry : kinds) {
        ExpectHooks({{Frame(CVsMsgInvite{Command{entry.command}, kHighHalf + 6, "bo"}),
                      "Invite(" + std::to_string(entry.kind) + ",bo,6,1:2:3:4)"}});
        session.OnSendInvite(Invite{entry.kind}, "bo", ConferenceKey{6}, kPeer.value);
        EXPECT_EQ(Sent(), To(kToPeer, entry.header + " 10 06 1a 02"s, "bo"));
    }
    // Numbers without a command are sent as 12005 (e5 5d), the same as kind 3, and are not
    // refused.
    for (const int meaningless : {4, 9}) {
        session.OnSendInvite(Invite{meaningless}, "bo", ConferenceKey{6}, kPeer.value);
        EXPECT_EQ(Sent(), To(kToPeer, "08 e5 5d 10 06 1a 02", "bo"));
    }
}

TEST_F(Session, TalkReplyIsReadAgainstTheLastRequest) {
    // Before any request the connection acts as if 0 had been asked for: the accepting reply gives
    // 0 and the refusing one gives 1.
    ExpectHooks({{Bare(20005), "PTT(0)"}, {Bare(20009), "PTT(1)"}});
    session.SetPTT(2);
    // The value goes out unchanged as 2, but the replies below report just 1 or 0. Reading the
    // frame here also empties the channel, as ExpectHooks requires.
    EXPECT_EQ(Sent(), To(kQvm, "08 a0 9c 01 10 02"));
    ExpectHooks({{Bare(20005), "PTT(1)"}, {Bare(20009), "PTT(0)"}});
}

TEST_F(Session, ContactMessagesReachTheirHooks) {
    // A contact whose uname starts with two underscores is reported twice, first as a channel
    // contact and then as a contact; one underscore is not enough. The 10056 texts show how
    // numbers are read: empty parts are skipped, the last cid wins, " 12x" gives 12, and CID in
    // capitals is ignored. A cid of -1 wraps to 4294967295, and a bare "cid" gives 0.
    ExpectHooks({
        {Entry(6002, "Crew"), "Group(0,7,Crew)"},
        {Bare(6005), "Group(-1)"},
        {Bare(6009), "Group(-2)"},
        {Bare(6017), "Response(1,2)"},
        {Number(6027, kHighHalf + 7), "Group(1,7,)"},
        {Text(7002, "id=5;uname=_a;cgid=2"), "Contact(0,5,2,id=5;uname=_a;cgid=2)"},
        {Text(7002, "id=5;uname=__a;keyname=K"),
         "ChannelContact(22012,5,__a,K,2,0,0:0:0:0) Contact(0,5,0,id=5;uname=__a;keyname=K)"},
        {Bare(7005), "Contact(-1)"},
        {Bare(7009), "Contact(-2)"},
        {Bare(7017), "Response(4,2)"},
        {Number(7021, 5), "Contact(1,5,0,)"},
        {Number(6025), ""},
        {Number(7020), ""},
        {Bare(7022), ""},
        {Text(8002, "uname=a=b;id=5"), "Found(5,a=b,uname=a=b;id=5)"},
        {Text(8002, ""), "Found(0,,)"},
        {Bare(8005), "Response(7,2)"},
        {Bare(8009), "Response(7,2)"},
        {Text(10056, ";mid=3;;cid=1;cid= 12x;CID=4;"), "ICMode(12,3)"},
        {Text(10056, "cid=-1;mid=-2"), "ICMode(4294967295,-2)"},
        {Text(10056, "cid=1;cid"), "ICMode(0,0)"},
    });
    // Three cases above expect no hook, 6025, 7020 and 7022, and this text has to appear as often.
    EXPECT_EQ(log.Count("GET USER: Message unknown: "), 3);
}

TEST_F(Session, ChannelAnswersReachTheirHooks) {
    // A bare "remove" part is a flag, but as a value it is just text: "displayName=remove" still
    // reports a contact, while "displayName=D;remove" reports none. For 22002 the flag gives
    // status -1. Answers without an entry report the id 4294967295. An address with three groups
    // instead of four reads as 0:0:0:0. The confId is hexadecimal and may exceed 32 bits. Only
    // 22034 reports its command as a negative number.
    ExpectHooks({
        {Entry(22002, "displayName=Studio;direction=1;status=-5;extraParam=x"), "Available(22002,7,Studio,-5,x)"},
        {Entry(22002, "displayName=;status=1;status=12abc"), "Available(22002,7,,12,)"},
        {Entry(22002, "foo=status;bar"), "Available(22002,7,,0,)"},
        {Entry(22002, "remove;status"), "Available(22002,7,,-1,)"},
        {Bare(22004), "Available(22004,4294967295,,-1,)"},
        {Bare(22006), "Available(22006,4294967295,,-1,)"},

        {Entry(22012, "displayName=D;keyname=K;permissions=3;status=2;cadd=7fff:ffff:ff00:1"),
         "ChannelContact(22012,7,D,K,3,2,7fff:ffff:ff00:1)"},
        {Entry(22012, "displayName=remove;cadd=1:2:3"), "ChannelContact(22012,7,remove,,0,-1,0:0:0:0)"},
        {Entry(22012, "displayName=D;remove"), ""},
        {Bare(22014), "ChannelContact(22014,4294967295,,,0,0,0:0:0:0)"},
        {Bare(22016), "ChannelContact(22016,4294967295,,,0,0,0:0:0:0)"},

        {Entry(22022, "loginName=L;loginPassword=P;displayName=D;keyname=K;direction=1;portIndex=2;autoConnect=3"),
         "Configuration(22022,7,L,P,D,K,1,2,3)"},
        {Entry(22022, "configParams=keyname;keyname=K;extraParam=direction;4"), "Configuration(22022,7,,,,K,-1,-1,0)"},
        {Bare(22024), "Configuration(22024,4294967295,,,,,0,0,0)"},
        {Bare(22026), "Configuration(22026,4294967295,,,,,0,0,0)"},

        {Entry(22032, "confId=10000001A;displayName=Main;permissions=3"), "ChannelConf(22032,7,4294967322,Main,3)"},
        {Entry(22032, "remove;confId=1"), ""},
        {Bare(22034), "ChannelConf(-22034,4294967295,0,,0)"},
        {Bare(22036), "ChannelConf(22036,4294967295,0,,0)"},
    });
}

TEST_F(Session, APeerCannotFloodTheLogWithAnswersThatAreOnlyLogged) {
    constexpr int kBurst = 1000;
    // Each row pairs a frame with the text it logs and the hook it still has to call, since
    // throttling the log must not hold back the hooks.
    const struct {
        ByteVector frame;
        const char* line;
        const char* hooks;
    } floods[] = {
        {Number(14005), "ERROR: CMD_GET_PREFERENCES_FAILED", "Preferences()"},
        {Number(4000), "CSessDataConnection::HandleError", ""},
        {Bare(4005), "CSessDataConnection::HandleError", ""},
        {Number(4009), "CSessDataConnection::HandleError", ""},
        {Bare(8309), "CSessDataConnection::CMD_UPDATE_USER_STATUS_FAILED", "Response(8,2)"},
        {Bare(22004), "HandleChannelConfList(): CMD_GET_AVAILABLE_CHANNELS_NONE", "Available(22004,4294967295,,-1,)"},
        {Bare(22006), "HandleConfs(): ERROR: CMD_GET_AVAILABLE_CHANNELS_FAILED", "Available(22006,4294967295,,-1,)"},
        {Bare(22014), "HandleChannelContact(): CMD_GET_CHANNEL_CONTACTS_NONE",
         "ChannelContact(22014,4294967295,,,0,0,0:0:0:0)"},
        {Bare(22016), "HandleChannelContact(): ERROR: CMD_GET_CHANNEL_CONTACTS_FAILED",
         "ChannelContact(22016,4294967295,,,0,0,0:0:0:0)"},
        {Bare(22024), "HandleChannelConfList(): CMD_GET_CHANNEL_CONFIGURATIONS_NONE",
         "Configuration(22024,4294967295,,,,,0,0,0)"},
        {Bare(22026), "HandleConfs(): ERROR: CMD_CHANNEL_CONFIGURATIONS_FAILED",
         "Configuration(22026,4294967295,,,,,0,0,0)"},
        {Bare(22034), "HandleChannelConfList(): CMD_GET_CHANNEL_CONFERENCES_NONE",
         "ChannelConf(-22034,4294967295,0,,0)"},
        {Bare(22036), "HandleConfs(): ERROR: CMD_GET_CHANNEL_CONFERENCES_FAILED", "ChannelConf(22036,4294967295,0,,0)"},
        {Entry(22012, "displayName=D;remove"), "WARNING: Recv Cmd to REMOVE channelContact, not yet implemented.", ""},
    };
    // Interleaved, so that no text's flood hides another's first line.
    for (int round = 0; round < kBurst; ++round) {
        for (const auto& flood : floods) {
            channel.OnReceive(flood.frame);
            // ASSERT ends the test at the first mismatch; EXPECT could repeat the same failure a
            // thousand times for each row.
            ASSERT_EQ(endpoint.Take(), flood.hooks) << flood.line;
        }
    }
    // The clock has not moved during the rounds, so one line is due for each text, even for the
    // HandleError text that three rows share.
    for (const auto& flood : floods) EXPECT_EQ(log.Count(flood.line), 1) << flood.line;

    // The link goes on, and the next line of each text says how many it stands for.
    clock.Advance(LogThrottle::kPeriod);
    for (const auto& flood : floods) {
        channel.OnReceive(flood.frame);
        EXPECT_EQ(endpoint.Take(), flood.hooks) << flood.line;
        const auto sharing = std::ranges::count_if(floods, [&](const auto& other) { return other.line == flood.line; });
        // The count includes the line that states it. For a text used by one row, the first of
        // 1000 lines was written and 999 were held back; the new one makes it 1000.
        const auto counted = std::to_string(kBurst * sharing) + " times since the last such line)";
        EXPECT_TRUE(log.Contains(flood.line + " ("s + counted)) << flood.line;
    }
    // An ordinary message still reaches its hook after the flood.
    ExpectHooks({{Number(21030), "ServerUp()"}});
}

TEST_F(Session, FramesThatHoldNoUsableMessageAreDroppedAndLogged) {
    const auto whole = Frame(CVsMsgChat{5, "bo", "hi"});
    // Every cut from one byte up to one short of the whole frame must be refused. The empty frame
    // is left to the list below.
    for (std::size_t size = 1; size < whole.size(); ++size) {
        ExpectHooks({{ByteVector(whole.data(), whole.data() + size), ""}});
    }
    ExpectHooks({{Bare(21012), ""}, {Bare(7002), ""}, {ByteVector{}, ""}});
    // The loop makes size - 1 cuts, and two of the three cases after it add a line each, which
    // gives size + 1.
    EXPECT_EQ(log.Count("VSMXIvpCall: Invalid message supplied by Sender"), static_cast<int>(whole.size()) + 1);

    // This one decodes, but as a number where its handler reads a text.
    ExpectHooks({{Number(10050, 3), ""}});
    EXPECT_TRUE(log.Contains("not the payload that its handler reads"));
}

TEST_F(Session, NoSecretIsLogged) {
    // The samples put the secret in awkward places: behind a second "=", in a stray part after the
    // password, and after a value that is itself the word loginPassword.
    for (const auto& frame : {Text(17500, "s3cret"), Text(1055, "uname=u;passwd=s3cret"),
                              Entry(22022, "loginName=L;loginPassword=s3cret=s3cret;s3cret;keyname=K"),
                              Entry(22022, "displayName=loginPassword;loginPassword=s3cret")}) {
        channel.OnReceive(frame);
    }
    session.OnModifyPassword("s3cret", "s3cret");
    // Request is called through the derived class; a failed cast of a reference throws and so
    // fails the test.
    dynamic_cast<CSessDataConnection&>(session).Request(Command{17500}, "s3cret");
    EXPECT_FALSE(log.Contains("s3cret")) << log.Text();
    // Shows that the line is still written, with the password blanked. The stray part up to the
    // next key is gone too, while the neighbouring keys remain.
    EXPECT_TRUE(log.Contains("'loginName=L;loginPassword=;keyname=K'"));
}

// Expands to two statements, so it needs braces under an if or a loop. The arguments after the
// request go to To(), with or without a tail, and a failure prints the call as it was written.
#define EXPECT_SENDS(request, ...) \
    session.request;               \
    EXPECT_EQ(Sent(), To(__VA_ARGS__)) << #request

TEST_F(Session, RequestsHaveTheRightBytesAndAddress) {
    // The literal holds four characters: 1, 2, a zero character and 3. Text is cut at the zero, so
    // two bytes are sent.
    EXPECT_SENDS(DialExtension("12\0003"s), kQvm, "08 88 27 12 02", "12");
    EXPECT_SENDS(OnSelectPartition(3), kQvm, "08 c4 13 10 03");
    // -1 travels as the 32-bit value 0xFFFFFFFF, which takes five bytes in groups of seven bits.
    EXPECT_SENDS(OnSelectRole(-1), kQvm, "08 ac 1b 10 ff ff ff ff 0f");
    EXPECT_SENDS(OnChangeParticipantRole(3), kRouter, "08 a8 4e 10 03");
    EXPECT_SENDS(OnRequestConfList(true), kRouter, "08 a8 46 10 01");
    EXPECT_SENDS(OnRequestConfList(false), kRouter, "08 a8 46 10 00");
    // The last argument shows twice: it picks the command, 9702 for false and 9703 for true, and
    // it is the final byte. The link is nested, so 0a is its length of ten bytes; the larger key
    // in the next request makes that 0e.
    EXPECT_SENDS(OnSendConfConfLinkRequest({ConferenceKey{6}, ConferenceKey{0x10000}}, 3, false), kRouter,
                 "08 e6 4b 12 0a 08 06 10 80 80 04 18 03 20 00");
    EXPECT_SENDS(OnSendConfConfLinkRequest({ConferenceKey{0xFFFFFFFF}, ConferenceKey{0x10000}}, 3, true), kRouter,
                 "08 e7 4b 12 0e 08 ff ff ff ff 0f 10 80 80 04 18 03 20 01");
    EXPECT_SENDS(OnSetConfUpdate(ConferenceKey{7}, 2), kRouter, "08 9c 4a 10 07 18 02");
    EXPECT_SENDS(OnGetContactGroups(), kQvm, "08 f0 2e 10 00");
    EXPECT_SENDS(OnGetContacts(), kQvm, "08 d8 36 10 00");
    EXPECT_SENDS(OnFindContacts("bo"), kQvm, "08 c0 3e 12 02", "bo");
    // Adding a group sends only its name and removing one sends only its id; the other argument is
    // ignored.
    EXPECT_SENDS(OnivpModifyContactGroups(7, "Crew", Modif::Add), kQvm, "08 ff 2e 12 04", "Crew");
    EXPECT_SENDS(OnivpModifyContactGroups(7, "Crew", Modif::Remove), kQvm, "08 89 2f 10 07");
    EXPECT_SENDS(OnModifyContact(5, 7, Modif::Add), kQvm, "08 e7 36 10 05 18 07");
    EXPECT_SENDS(OnModifyContact(5, 7, Modif::Remove), kQvm, "08 ec 36 10 05");
    EXPECT_SENDS(OnModifyContact("bo", Modif::Add), kQvm, "08 e7 36 12 02", "bo");
    // Removal needs a number, so the leading digits of the text are used: "42abc" gives 42, or 2a.
    // Adding by text sends the text itself.
    EXPECT_SENDS(OnModifyContact("42abc", Modif::Remove), kQvm, "08 ec 36 10 2a");
    EXPECT_SENDS(OnSetStatus(clienttype_t::User, 4, 2, 3), kPresence, "08 93 4e 10 01 18 04 20 02 28 03");
    EXPECT_SENDS(OnSetDisplayName("Bo"), kPresence, "08 a5 4e 12 02", "Bo");
    EXPECT_SENDS(OnSetClientMaster(3, "p"), kQvm, "08 a4 4e 10 03 1a 01 70 2a 02", "cu");
    EXPECT_SENDS(OnSendChatMsg(ParticipantKey{5}, "b", "hi", kPeer.value), kToPeer, "08 8c 79 10 05 1a 01 62 22 02",
                 "hi");
    // The text is cut at its zero character before it is compared with the typing marker, so the
    // "x" behind it does not matter. The marker changes the command from 15500 to 15501.
    EXPECT_SENDS(OnSendChatMsg(ParticipantKey{5}, "b", "@@__typing__@@\0x"s, kPeer.value), kToPeer,
                 "08 8d 79 10 05 1a 01 62 22 0e", "@@__typing__@@");
    EXPECT_SENDS(OnGetPreferences(), kQvm, "08 b0 6d 10 00");
    EXPECT_SENDS(OnModifyPassword("a", "b"), kQvm, "08 e8 07 12 01 61 1a 01 62");
    EXPECT_SENDS(OnSetICMode(2), kQvm, "08 c5 4e 10 02");
    EXPECT_SENDS(OnGetAltCredentials(), kQvm, "08 9a 08 10 00");
    EXPECT_SENDS(OnGetAvailableChannels(), kQvm, "08 f0 ab 01 10 00");
    EXPECT_SENDS(OnGetChannelContacts(), kQvm, "08 fa ab 01 10 00");
    EXPECT_SENDS(OnGetChannelConfigurations(), kQvm, "08 84 ac 01 10 00");
    EXPECT_SENDS(OnGetChannelConferences(7), kQvm, "08 8e ac 01 10 07");
    EXPECT_SENDS(OnAddChannelToConfiguration(5, 2, 1, 0, ""), kQvm, "08 98 ac 01 12 3d",
                 "channelid=5;portIndex=2;direction=1;autoConnect=0;extraParam=");
    // The channel id is written as a signed number, so 0xFFFFFFFF becomes -1. The key for the port
    // is "port" here but "portIndex" when a channel is added.
    EXPECT_SENDS(OnDeleteChannelFromConfiguration(0xFFFFFFFF, 2, 1, "x"), kQvm, "08 a2 ac 01 12 2c",
                 "channelid=-1;port=2;direction=1;extraParam=x");
}

TEST_F(Session, UnsupportedRequestsSendNothing) {
    // Modif{3} is built from a bare number, to cover a kind other than the named ones used in
    // these tests.
    for (const auto kind : {Modif::Update, Modif{3}}) {
        session.OnivpModifyContactGroups(1, "g", kind);
        session.OnModifyContact(1, 2, kind);
        session.OnModifyContact("c", kind);
    }
    session.SetFieldUpdate(1, 2, 3, "x");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(log.Count("Not supported in Alpha"), 3);
}

}  // namespace
