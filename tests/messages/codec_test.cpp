/*
 * Checks how messages are turned into bytes, read back and printed, with protoc as an independent
 * encoder. Samples pairs each built message with the same fields in protoc's text form and with
 * its log text, and the tests for agreement, truncation and damage all run over that one list.
 * Decoding goes through CVsMsgCreator, which picks the class by the command at the front and
 * returns null for what it refuses. Log lines about bad input are throttled, so tests that look
 * for them step a manual clock. The last test covers the data frame that carries a message between
 * two addresses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/logging/log_throttle.h"
#include "messages/data_frame.h"
#include "messages/list_messages.h"
#include "messages/message_factory.h"
#include "messages/named_messages.h"
#include "messages/value_messages.h"
#include "support/fresh_process.h"
#include "support/hex.h"
#include "support/log_capture.h"
#include "support/process.h"
#include "support/stepped_time.h"
#include "support/temp_dir.h"

namespace {

using namespace Presence;
using Command = CVsMessage::Command;

constexpr std::uint64_t kWide = 0x100000007;  // 4294967303, whose low half is 7

/// A whole message as protoc encodes it.
ByteVector Protoc(std::uint32_t command, const std::string& type, const std::string& fields) {
    // A failed run is reported together with the field text and does not stop the test, so bytes
    // that disagree later may have their cause here.
    const auto encode = [](const std::string& name, const std::string& text) {
        const auto result = RunCommand(
            {"protoc", "--proto_path=" + TestsPath("../src/messages"), "--encode=vsMessage." + name, "vsMessage.proto"},
            text);
        EXPECT_EQ(result.exitCode, 0) << text;
        return result.output;
    };
    // The command belongs to a schema type of its own. Protobuf fields can simply be joined, so
    // the command's bytes followed by those of the class are one valid message.
    const auto bytes = encode("CVsMessage", "Command: " + std::to_string(command)) + encode(type, fields);
    return {bytes.begin(), bytes.end()};
}

ByteVector Encode(const CVsMessage& message) {
    vsPayloadContainer out;
    message.Serialize(out, 0);
    return out;
}

template <class T>
std::string Printed(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

template <class Message>
Message Decode(const ByteVector& bytes) {
    // Throws when the factory refuses the bytes, and also when it makes another class than
    // `Message`, since a failed cast to a reference throws. The caller gets a copy, so the created
    // object may go.
    const auto message = CVsMsgCreator::Create(bytes);
    if (!message) throw std::runtime_error("not decoded: " + Hex(bytes));
    return dynamic_cast<const Message&>(*message);
}

/// A message built from fields, the same in protoc's text form, and its log text.
struct Sample {
    // The message is copied as its own class before it is stored behind the base pointer, so
    // encoding and printing use that class's overrides.
    template <class Message>
    Sample(const Message& built, const char* schemaType, const char* fieldText, const char* logText)
        : message(std::make_shared<Message>(built)), type(schemaType), fields(fieldText), printed(logText) {}

    std::shared_ptr<CVsMessage> message;
    std::string type;
    std::string fields;
    std::string printed;
};

// clang-format off
std::vector<Sample> ValueSamples() {
    // Narrow and wide classes share a schema type: CVsMsg1x4 and CVsMsg1x8 both go out as
    // CVsMsg1x8, and the command decides which one is made again. kWide stands where a class holds
    // 64 bits, so a value cut on the way would show. The log texts are compared character by
    // character, so a change to a class's printing must be made here as well.
    return {
        {CVsMsg1x8{Command{21020}, kWide}, "CVsMsg1x8", "value: 4294967303", "CVsMsg1x4(21020) Request( 4294967303 )"},
        {CVsMsg1x4{Command{9000}, 1}, "CVsMsg1x8", "value: 1", "CVsMsg1x4(9000) Request( 1 )"},
        {CVsMsg2x8{Command{11000}, 1, kWide}, "CVsMsg2x8", "value1: 1 value2: 4294967303",
         "CVsMsg2x4(11000) Request( 1, 4294967303 )"},
        {CVsMsg2x4{Command{21060}, 1, 2}, "CVsMsg2x8", "value1: 1 value2: 2", "CVsMsg2x4(21060) Request( 1, 2 )"},
        {CVsMsg8_4{Command{9500}, kWide, 2}, "CVsMsg2x8", "value1: 4294967303 value2: 2",
         "CVsMsg8_4(9500) Request( 4294967303, 2 )"},
        {CVsMsg3x8{Command{2}, 1, 2, kWide}, "CVsMsg3x8", "value1: 1 value2: 2 value3: 4294967303",
         "CVsMsg3x8(2) Request( 1, 2, 4294967303 )"},
        {CVsMsg3x4{Command{1}, 1, 2, 3}, "CVsMsg3x8", "value1: 1 value2: 2 value3: 3",
         "CVsMsg3x4(1) Request( 1, 2 , 3 )"},
        {CVsMsg8_4_4{Command{8050}, 1, 2, 3}, "CVsMsg3x8", "value1: 1 value2: 2 value3: 3",
         "CVsMsg8_4_4(8050) Request( 1, 23 )"},
        {CVsMsg4x8{Command{3}, 1, 2, 3, 4}, "CVsMsg4x8", "value1: 1 value2: 2 value3: 3 value4: 4",
         "CVsMsg4x8(3) Request( 1, 2, 3, 4 )"},
        {CVsMsg4x4{Command{10003}, 1, 2, 3, 4}, "CVsMsg4x8", "value1: 1 value2: 2 value3: 3 value4: 4",
         "CVsMsg4x4(10003) Request( 1, 2 , 3 , 4 )"},
        {CVsMsg5x8{Command{4}, 1, 2, 3, 4, 5}, "CVsMsg5x8", "value1: 1 value2: 2 value3: 3 value4: 4 value5: 5",
         "CVsMsg5x8(4) Request( 1, 2, 3, 4, 5 )"},
        {CVsMsgStr{Command{10021}, "abc"}, "CVsMsg1xStr", "value: 'abc'", "CVsMsgStr(10021) Request( abc )"},
        {CVsMsgStr{Command{10021}, ""}, "CVsMsg1xStr", "value: ''", "CVsMsgStr(10021) Request(  )"},
        {CVsMsgBytes{Command{24000}, FromHex("00 ff 7e")}, "CVsMsg1xBytes", R"(value: '\x00\xff\x7e')",
         "CVsMsgBytes(24000) Value length ( 3 )"},
        {CVsMsgBytes{Command{24000}, {}}, "CVsMsg1xBytes", "value: ''", "CVsMsgBytes(24000) Value length ( 0 )"},
    };
}

std::vector<Sample> NamedSamples() {
    // Holds the id and the fields set afterwards. The external status is set to 0 and must still
    // be written, as a field that is set differs from one that is absent.
    CVsMsgClientStatus partial{ParticipantKey{0x2A}};
    partial.SetEvents(5, 7);
    partial.SetExternalConnectionStatus(0);
    // Through the constructor an external status of 0 is left out of the bytes and 3 is written,
    // which the two samples made from this show.
    const auto full = [](std::uint32_t external) {
        return CVsMsgClientStatus{ParticipantKey{0x2A}, clienttype_t::Beltpack, IVPAddress{kWide},
                                  clientstatus_t::Online, true, "Anna", 6, external};
    };
    // Numbers are decimal in protoc's text unless marked, while many ids are printed in
    // hexadecimal: 42 appears as 2a and 26 as 1a. The two chats differ in their command, because
    // the text alone turns 15500 into 15501. The password change prints neither of its values. An
    // empty description given to CVsMsgComponent is not written at all.
    return {
        {CVsMsgAuthentication{kWide, 2, "rt", 3}, "CVsMsgAuthentication",
         "routerId: 0 routerIVPAddress: 4294967303 qvmIVPAddress: 2 name: 'rt' __roleKey: 3",
         "CVsMsgAuthentication(11005) Request( 0, 4294967303, 2, rt )"},
        {CVsMsgChangePassword{"old", "new"}, "CVsMsg2xStr", "value1: 'old' value2: 'new'",
         "CVsMsgChangePassword(1000) Request(  )"},
        {CVsMsgChat{0x1234, "abc", "hi"}, "CVsMsgChat", "id: 0x1234 uname: 'abc' message: 'hi'",
         "CVsMsgChat(15500) Request( 1234, 'abc, 'hi )"},
        {CVsMsgChat{1, "", "@@__typing__@@"}, "CVsMsgChat", "id: 1 uname: '' message: '@@__typing__@@'",
         "CVsMsgChat(15501) Request( 1, ', '@@__typing__@@ )"},
        {partial, "CVsMsgClientStatus", "id: 42 events: 5 mask: 7 extConnectionStatus: 0",
         "CVsMsgClientStatus(10002) Request( part-key[ 2a ], '0, '0, ')"},
        {full(0), "CVsMsgClientStatus",
         "id: 42 type: 11 ivpId: 4294967303 status: 4 potentiallyOffline: true displayname: 'Anna' events: 6",
         "CVsMsgClientStatus(10002) Request( part-key[ 2a ], '11, '4, 'Anna)"},
        {full(3), "CVsMsgClientStatus",
         "id: 42 type: 11 ivpId: 4294967303 status: 4 potentiallyOffline: true displayname: 'Anna' events: 6 "
         "extConnectionStatus: 3",
         "CVsMsgClientStatus(10002) Request( part-key[ 2a ], '11, '4, 'Anna)"},
        {CVsMsgComponentExt{Command{5}, 26, "n", "k", "d"}, "CVsMsgComponent",
         "id: 26 name: 'n' keyname: 'k' desc: 'd'", "CVsMsgComponentExt(5) Request( 1a, 'n', 'k', 'd )"},
        {CVsMsgComponent{Command{10020}, 26, "n", ""}, "CVsMsgComponent", "id: 26 name: 'n'",
         "CVsMsgComponent(10020) Request( 1a, 'n', ' )"},
        {CVsMsgEvent{26, 27, "e"}, "CVsMsgEvent", "event: 'e' appId: 26 eventTypeId: 27",
         "CVsMsgEvent(19000) Request( 1a, '27', 'e )"},
        {CVsMsgInvite{Command{12012}, 26, "u"}, "CVsMsgInvite", "id: 26 uname: 'u'",
         "CVsMsgInvite(12012) Request( 1a, 'u, ')"},
        {CVsMsgSetParticipantDisplayName{ParticipantKey{26}, "B"}, "CVsMsgSetParticipantDisplayName",
         "id: 26 displayname: 'B'", "CVsMsgSetParticipantDisplayName(10022) Request(  part-key[ 1a ], 'B')"},
        {CVsMsgSipRoute{26, "sip:a", 27, 28}, "CVsMsgSipRoute", "id: 26 ext: 27 confId: 28 sipTarget: 'sip:a'",
         "CVsMsgSipRoute(18002) Request( 1a, 'sip:a', '27, 28 )"},
    };
}

std::vector<Sample> ListSamples() {
    const CVsServerItem server{ServerKey{1}, "s", "10.0.0.1", IVPAddress{kWide}, true, false, 3, true, true, false};
    // Fields that are not named here stay absent from the bytes, but the two set to false are
    // written. Absent and false are therefore different states of an optional field.
    const CVsServerItem otherServer{.id = ServerKey{2}, .local = false, .linkMaster = false, .stackBase = true};
    const CVsConferenceItem conference{ConferenceKey{7}, "n", "k", "d", false, 9};
    const CVsParticipantItem participant{ParticipantKey{1}, ConferenceKey{2}, "p", 3, 4, true, false, 5, 6};
    // The second number of the key is a program's, and 0x10001 lies in the range accepted for one.
    // Numbers such as 5 do not, as the tests on the wrong range show.
    const CVsConferenceLinkItem link{{ConferenceKey{1}, ConferenceKey{0x10001}}, 2, 0};
    // A list message may carry several items, one or none. The empty participant list consists of
    // the command alone and is still a valid message.
    return {
        {CVsMsgServerList{{server, otherServer}}, "CVsMsgServerList",
         "servers {id: 1 name: 's' ip: '10.0.0.1' ivp: 4294967303 local: true linkmaster: false connectionstatus: 3 "
         "updatenetworksettings: true potentiallyoffline: true stackbase: false} "
         "servers {id: 2 local: false linkmaster: false stackbase: true}", "CVsMsgServerList(2902 )"},
        {CVsMsgServerList{Command{2912}, {.id = ServerKey{2}}}, "CVsMsgServerList", "servers {id: 2}",
         "CVsMsgServerList(2912 )"},
        {CVsMsgConferenceList{{conference, {.id = ConferenceKey{8}}}}, "CVsMsgConferenceList",
         "conferences {id: 7 name: 'n' keyname: 'k' desc: 'd' remove: false perms: 9} conferences {id: 8}",
         "CVsMsgConferenceList(9002 )"},
        {CVsMsgParticipantList{Command{21065}, participant}, "CVsMsgParticipantList",
         "participants {id: 1 confId: 2 displayname: 'p' type: 3 status: 4 call: true rmkToggle: false "
         "conferenceEvents: 5 roleKey: 6}", "CVsMsgParticipantList(21065 )"},
        {CVsMsgParticipantList{std::vector<CVsParticipantItem>{}}, "CVsMsgParticipantList", "",
         "CVsMsgParticipantList(9625 )"},
        {CVsMsgConferenceLinkList{link}, "CVsMsgConferenceLinkList",
         "conferenceLinks {confId: 1 progId: 0x10001 ifbDimLevel: 2 confRequest: 0}",
         "CVsMsgConferenceLinkList(9702 )"},
        {CVsMsgConferenceIFBList{{link.key, 3}}, "CVsMsgConferenceLinkList",
         "conferenceLinks {confId: 1 progId: 0x10001 ifbDimLevel: 3}", "CVsMsgConferenceLinkList(9703 )"},
        {CVsMsgComponentWithAssts{26, "n", "d", {{1, "a", "b", 2}, {3, "", "", 4}}}, "CVsMsgComponentWithAssts",
         "id: 26 name: 'n' desc: 'd' assets {id: 1 string1: 'a' string2: 'b' perms: 2} assets {id: 3 perms: 4}",
         "CVsMsgComponentWithAssts(6) Request( 1a, 'n', 'd"},
    };
}
// clang-format on

std::vector<Sample> Samples() {
    auto samples = ValueSamples();
    for (const auto& more : {NamedSamples(), ListSamples()}) samples.insert(samples.end(), more.begin(), more.end());
    return samples;
}

TEST(Codec, EveryClassAgreesWithProtocBothWays) {
    for (const auto& sample : Samples()) {
        SCOPED_TRACE(sample.printed);
        const auto bytes = Protoc(sample.message->GetCommand(), sample.type, sample.fields);
        // Compared as hex text, so a failure shows both byte strings.
        EXPECT_EQ(Hex(Encode(*sample.message)), Hex(bytes));
        EXPECT_EQ(Printed(*sample.message), sample.printed);

        const auto decoded = CVsMsgCreator::Create(bytes);
        ASSERT_TRUE(decoded);
        // The decoded message must give the same bytes and the same text again, so a field lost in
        // reading cannot go unnoticed.
        EXPECT_EQ(Hex(Encode(*decoded)), Hex(bytes));
        EXPECT_EQ(Printed(*decoded), sample.printed);
    }
}

// protoc reads our own schema, so these pin it from outside.
TEST(Codec, KnownBytes) {
    // The command is field 1: 8C 79 is 12 + 121 * 128 = 15500. The id is field 2: B4 24 is 52 + 36
    // * 128 = 4660, or 0x1234. The two texts follow as fields 3 and 4, each with its length in
    // front.
    EXPECT_EQ(Encode(CVsMsgChat{0x1234, "abc", "hi"}), FromHex("08 8C 79 10 B4 24 1A 03 61 62 63 22 02 68 69"));
    EXPECT_EQ(Encode(CVsMsgClientStatus{ParticipantKey{0x1234}}), FromHex("08 92 4E 10 B4 24"));
    EXPECT_EQ(Encode(CVsMessage{Command{21030}}), FromHex("08 A6 A4 01"));
    // The text ends at its first zero character, so of the three characters given one is sent.
    EXPECT_EQ(Encode(CVsMsgStr{Command{5000}, std::string_view{"a\0b", 3}}), FromHex("08 88 27 12 01 61"));
}

TEST(Codec, WideNumbersAreCutWhereAKeyOrANarrowValueIsMeant) {
    const auto narrow = Decode<CVsMsg1x4>(Protoc(9700, "CVsMsg1x8", "value: 4294967303"));
    // The message keeps all 64 bits of the value and cuts it when printing, where 4294967303
    // becomes 7. A key in a list is cut while it is read, so there the item itself holds 7.
    EXPECT_EQ(narrow.Get_request(), kWide);
    EXPECT_EQ(Printed(narrow), "CVsMsg1x4(9700) Request( 7 )");

    const auto list =
        Decode<CVsMsgConferenceList>(Protoc(9002, "CVsMsgConferenceList", "conferences {id: 4294967303}"));
    EXPECT_EQ(list.GetPayloadList(), std::vector{CVsConferenceItem{.id = ConferenceKey{7}}});
}

TEST(Codec, AbsentAndUnusedFieldsReadAsDefaults) {
    const auto servers = Decode<CVsMsgServerList>(
        Protoc(2911, "CVsMsgServerList", "servers {id: 1 potentiallyoffline: false __servergroupname: 'g'}"));
    // An explicit false and a field the class does not use make no difference here: the item
    // equals one that has nothing but its id.
    ASSERT_EQ(servers.GetPayloadList(), std::vector{CVsServerItem{.id = ServerKey{1}}});
    // No address was sent, so the item answers with the loopback address.
    EXPECT_EQ(servers.GetPayloadList()[0].Address(), IVPAddress::LoopbackAddress);

    const auto router = Decode<CVsMsgAuthentication>(
        Protoc(11005, "CVsMsgAuthentication", "routerId: 1 routerIVPAddress: 2 qvmIVPAddress: 3 name: ''"));
    EXPECT_FALSE(router.m_hasRoleKey);
    EXPECT_EQ(router.GetRouterId(), 1U);

    const auto component = Decode<CVsMsgComponentExt>(Protoc(5, "CVsMsgComponent", "id: 1 name: 'n' keyname: ''"));
    // The key name was sent empty and the description not at all. The class tells the two apart,
    // which it needs to encode the message as it was.
    EXPECT_TRUE(component.Has_keyname());
    EXPECT_FALSE(component.Has_desc());
}

TEST(Codec, ProgramIdOfTheWrongRangeIsLoggedAndKept) {
    const auto bytes = Protoc(9702, "CVsMsgConferenceLinkList", "conferenceLinks {confId: 0 progId: 5 ifbDimLevel: 1}");
    const ManualClock clock;  // A clock of its own, so that no earlier test has used up the line.
    const LogCapture log;
    // The constructor expects the fields without the command. 9702 takes two bytes after its tag,
    // so three are skipped, and the class supplies the command itself.
    const CVsMsgConferenceLinkList list{ByteSpan{bytes}.subspan(3)};
    EXPECT_EQ(list.GetCommand(), 9702U);
    EXPECT_EQ(list.GetPayloadList().at(0).key.program.id, 5U);
    EXPECT_TRUE(log.Contains("Converted StaticConferenceKey as ProgramKey"));
}

TEST(Codec, AServerCannotFloodTheLogWithProgramIdsOfTheWrongRange) {
    constexpr int kLinks = 1000;
    constexpr const char* kViolation = "violates IsUnassigned() || IsProgram()";
    const struct {
        std::uint32_t program;
        std::vector<const char*> lines;
    } cases[] = {
        {5, {"Converted StaticConferenceKey as ProgramKey", kViolation}},
        {0x9000, {kViolation}},
    };
    ManualClock clock;
    const auto links = [](std::uint32_t program, int count) {
        const CVsConferenceLinkItem link{.key = {ConferenceKey{1}, ConferenceKey{program}}, .ifbDimLevel = 2};
        return Encode(CVsMsgConferenceLinkList{std::vector(count, link)});
    };
    for (const auto& flood : cases) {
        SCOPED_TRACE(flood.program);
        // Both cases share the violation line. Without this step the second would fall into the
        // period in which the first has just used it up.
        clock.Advance(LogThrottle::kPeriod);
        const LogCapture log;
        const auto list = Decode<CVsMsgConferenceLinkList>(links(flood.program, kLinks));
        ASSERT_EQ(list.GetPayloadList().size(), std::size_t{kLinks});
        // The wrong number is reported but not corrected, and the links that carry it stay in the
        // list.
        EXPECT_EQ(list.GetPayloadList().back().key.program.id, flood.program);
        for (const auto* line : flood.lines) EXPECT_EQ(log.Count(line), 1) << line;

        // The list after the flood is read as well, and its line tells how many were held back.
        clock.Advance(LogThrottle::kPeriod);
        EXPECT_EQ(Decode<CVsMsgConferenceLinkList>(links(flood.program, 1)).GetPayloadList().size(), 1U);
        for (const auto* line : flood.lines) {
            EXPECT_TRUE(log.Contains(std::string{line} + " (1000 times since the last such line)")) << line;
        }
    }
}

TEST(CodecDeathTest, CommandOfAnotherClassIsAProgrammingError) {
    // 10022 belongs to CVsMsgSetParticipantDisplayName, and 5 to CVsMsgComponentExt. A class
    // checks its command when it is built, so the mistake ends the process there instead of
    // sending bytes that the other side would read as another class.
    EXPECT_DEATH(CVsMsgStr(Command{10022}, "x"), "SupportedMessage");
    EXPECT_DEATH(CVsMsgComponent(Command{5}, 1, "n", ""), "SupportedMessage");
}

template <class Message>
std::vector<std::uint32_t> CommandsOf() {
    std::vector<std::uint32_t> commands;
    // Asks the factory about the commands up to 24999. The bound must be raised if a higher
    // command is added, or CommandsOf would not see it.
    for (std::uint32_t command = 0; command < 25000; ++command) {
        if (CVsMsgCreator::Makes<Message>(Command{command})) commands.push_back(command);
    }
    return commands;
}

TEST(Factory, SharedClassesCarryExactlyTheirCommands) {
    using Codes = std::vector<std::uint32_t>;
    // These classes serve many commands, and the bytes after the command do not tell which is
    // meant. The lists are compared whole, so a command that is added, dropped or moved to another
    // class fails the test until its list is changed too.
    EXPECT_EQ(CommandsOf<CVsMsg1x4>(),
              (Codes{1050,  1200,  1205,  2000,  2500,  3000,  3500,  4000,  4009,  6000,  6025,
                     7000,  7020,  9000,  9700,  10023, 10024, 10050, 10053, 10057, 10060, 14000,
                     14005, 18000, 18005, 20000, 21030, 21070, 22000, 22010, 22020, 22030}));
    EXPECT_EQ(CommandsOf<CVsMsgStr>(),
              (Codes{1055,  1250,  5000,  6015,  7002,  7015,  8000,  8002,  10021, 10056, 10058,
                     10062, 14002, 16000, 17005, 17009, 17500, 17505, 17509, 18020, 22040, 22050}));
    EXPECT_EQ(CommandsOf<CVsMsg8_4>(),
              (Codes{9500, 9505, 9509, 17000, 21000, 21005, 21009, 21010, 21015, 21019, 21061, 21062}));
}

TEST(Factory, RefusesWhatItCannotDecode) {
    // The number in the log counts the bytes left after the command, or all of them when no
    // command can be read. In the padded case 9000 is spelled with four bytes instead of two, yet
    // just the length of the short spelling is taken off: 7 - 3 = 4.
    const struct {
        const char* bytes;
        const char* logged;
    } cases[] = {
        {"", "Invalid byte stream: 0"},
        {"10 05 18", "Invalid byte stream: 3"},
        {"08 02 10 01 18 02", "Invalid byte stream: 4"},     // two of three values
        {"08 A8 46", "Invalid byte stream: 0"},              // a header alone
        {"08 88 27 10 01", "Invalid byte stream: 2"},        // a number for a text
        {"08 A8 C6 80 00 10 01", "Invalid byte stream: 4"},  // a padded command
        {"08 00 10 01", "The message's command value was not initialized."},
        {"08 A9 46 10 01", "The command(9001) received is currently not supported in this version."},
        {"08 FF FF FF FF 0F", "The command(-1) received"},
    };
    ManualClock clock;
    for (const auto& broken : cases) {
        const LogCapture log;
        // The throttle works by time, and most cases write the same kind of line. Without the step
        // the later ones would be held back and their text not found.
        clock.Advance(LogThrottle::kPeriod);  // So that each case's line is written.
        EXPECT_FALSE(CVsMsgCreator::Create(FromHex(broken.bytes))) << broken.bytes;
        EXPECT_TRUE(log.Contains(broken.logged)) << log.Text();
    }
}

TEST(Factory, TruncatedMessageIsRefusedUnlessItEndsBetweenOptionalFields) {
    for (const auto& sample : Samples()) {
        const auto whole = Encode(*sample.message);
        // Without its last byte a message ends inside a field, or inside the command when it has
        // nothing else, so no sample may survive this cut.
        EXPECT_FALSE(CVsMsgCreator::Create(ByteVector(whole.begin(), whole.end() - 1))) << sample.printed;
        for (auto end = whole.begin(); end != whole.end(); ++end) {
            const ByteVector cut(whole.begin(), end);
            // A cut may be accepted where the missing fields are optional. What was read must then
            // encode to exactly the bytes that were left, so nothing is invented for the missing
            // part.
            if (const auto message = CVsMsgCreator::Create(cut)) {
                EXPECT_EQ(Encode(*message), cut) << sample.printed;
            }
        }
    }
}

TEST(Factory, DamagedMessageIsRefusedOrEncodesToSomethingStable) {
    // A fixed seed, so a failure comes back with the same bytes on the next run.
    std::mt19937 random{1};
    for (const auto& sample : Samples()) {
        for (int round = 0; round < 500; ++round) {
            auto bytes = Encode(*sample.message);
            // The loop includes its bound, so a round writes one, two or three random bytes. A
            // byte may be hit twice or get the value it had.
            for (int hit = 0; hit <= round % 3; ++hit) bytes[random() % bytes.size()] = random() & 0xFF;
            const auto message = CVsMsgCreator::Create(bytes);
            if (!message) continue;
            // Damaged bytes that are accepted need not come out the same, since a field may be
            // read and written differently. But what the message encodes to must be readable, and
            // a second pass must change nothing more.
            const auto again = CVsMsgCreator::Create(Encode(*message));
            ASSERT_TRUE(again) << Hex(bytes);
            ASSERT_EQ(Encode(*again), Encode(*message)) << Hex(bytes);
        }
    }
}

TEST(Factory, NeverLogsKeysOrPasswords) {
    const LogCapture log;
    // Printing a CVsMsgStr shows its text, as the samples have it, so the factory must not log
    // such a message in full. The four cases put the secret into a plain text, a name with a value
    // behind it, a component and the password message.
    for (const auto& bytes :
         {Encode(CVsMsgStr{Command{17500}, "s3cret"}), Encode(CVsMsgStr{Command{1055}, "passwd=s3cret"}),
          Encode(CVsMsgComponentExt{Command{22022}, 1, "loginPassword=s3cret", "", ""}),
          Encode(CVsMsgChangePassword{"s3cret", "s3cret"})}) {
        EXPECT_TRUE(CVsMsgCreator::Create(bytes));
    }
    // Proves that the factory did log all four messages, without which the next check would pass
    // on an empty log.
    EXPECT_EQ(log.Count("Create(): CVsMsg"), 4);
    EXPECT_FALSE(log.Contains("s3cret"));
}

TEST(DataFrame, CarriesBothAddressesAndIsCounted) {
    // The counts are the process's since it started, which the tests before may have added to.
    InAFreshProcess([] {
        const auto statistics = [] {
            std::ostringstream out;
            IVP_DataFrame::PrintMessagingStatistics(out);
            auto text = out.str();
            // Removes the layout, so that the expected text can be written without spaces or line
            // breaks.
            std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
            return text;
        };
        EXPECT_EQ(statistics(), "{}");

        const IVP_DataFrame sent{IVPAddress::LoopbackAddress, IVPAddress::AnyQVMAddress, CVsMsg1x8{Command{1000}, 5}};
        // Source and destination take eight bytes each, and the message follows: E8 07 is 104 + 7
        // * 128 = 1000, and the value 5 comes after it.
        EXPECT_EQ(Hex(sent), Hex(FromHex("00 00 00 00 00 00 00 01 7F FF FF FF 00 00 00 00 08 E8 07 10 05")));

        const IVP_DataFrame received{ByteSpan{sent}};
        EXPECT_EQ(received.Source(), IVPAddress::LoopbackAddress);
        EXPECT_EQ(received.Destination(), IVPAddress::AnyQVMAddress);
        EXPECT_EQ(Hex(received.Message()), "08e8071005");

        // The sizes passed include the 16 bytes of the two addresses, which the statistics leave
        // out: 20 and 30 are counted as 4 + 14 = 18, and 16 as 0. Frames marked as received appear
        // under "Out", and the one entry under "In" has the 5 bytes of the message built above.
        // Commands 1000 and 77 are both counted under CMD_Others.
        received.MarkAsReceived(Command{10021}, 20);
        received.MarkAsReceived(Command{10021}, 30);
        received.MarkAsReceived(Command{77}, 16);
        EXPECT_EQ(statistics(), R"({"CMD_Others":{"In":{"cnt":1,"size":5},"Out":{"cnt":1,"size":0}},)"
                                R"("CMD_FC_SET_CLIENT_DISPLAY_NAME":{"Out":{"cnt":2,"size":18}}})");

        const LogCapture log{1};
        // Without a stream the same statistics go to the log, here with their indentation.
        IVP_DataFrame::PrintMessagingStatistics();
        EXPECT_TRUE(log.Contains("\n    \"CMD_Others\": {"));
    });
}

}  // namespace
