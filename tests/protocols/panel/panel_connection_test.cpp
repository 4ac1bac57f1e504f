/*
 * Drives a panel connection over a fake channel with messages written in hex, and compares the
 * hooks raised, the bytes sent and the lines logged with what is expected. The Panel endpoint
 * collects hooks and sent messages in one list, draining the channel before it adds a hook, so the
 * list also shows their order. Reading the list empties it, which lets one Panel serve many cases.
 * Repeated log lines are throttled by time, so tests that look for them hold a manual clock or
 * capture the log around a single message.
 */
#include "protocols/panel/panel_connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "datalink/support/fake_channel.h"
#include "foundation/logging/log_throttle.h"
#include "support/hex.h"
#include "support/log_capture.h"
#include "support/stepped_time.h"

namespace {

using Texts = std::vector<std::string>;
using U8 = std::uint8_t;
using U16 = std::uint16_t;

// The one token under which Panel adds its connection; Note() checks that hooks carry it.
constexpr DataToken kToken = 77;
// The type 1 in four bytes, high byte first, then two bytes that are not passed on with the bare
// port message. The message's own code follows, such as 63.
const std::string kPort = "000000010000";

// Counts bytes, not digits: Zeros(3) is "000000".
std::string Zeros(std::size_t count) {
    return std::string(2 * count, '0');
}

// Pads to width bytes: "bye" in 40 is three bytes and 37 zeros. The text must not be longer than
// width, since the unsigned subtraction would wrap; callers cut long texts first.
std::string Field(const std::string& text, std::size_t width) {
    return Hex(AsBytes(text)) + Zeros(width - text.size());
}

/// Writes down each hook, and before it each message that has been sent.
class Panel : public CDataEndPoint {
public:
    using CDataEndPoint::OnMdxHandleTextDataUnicode;
    using CDataEndPoint::OnPanelTypeRequest;
    using CDataEndPoint::processRawDpi;

    // Drains the channel once more, for messages sent after the last hook or with no hook at all.
    Texts Happened() {
        NoteSent();
        return std::exchange(happened_, {});
    }

    // Anything not yet fetched, such as the messages of an earlier request, comes back in the same
    // list.
    Texts Receive(const std::string& hex) {
        const auto bytes = FromHex(hex);
        channel_.OnReceive(ByteVector{bytes.begin(), bytes.end()});  // No spare capacity to hide an over-read.
        return Happened();
    }

    FakeChannel& Channel() { return channel_; }

    // While false, the raw hooks decline and leave no trace, so the other tests see just the
    // decoded hooks.
    bool consume = false;
    // Zero makes OnPanelTypeRequest decline to answer.
    std::uint16_t panelType = 0;
    Datacom::PanelInformation panelInformation;

private:
    void NoteSent() {
        for (const auto& message : channel_.TakeSent()) happened_.push_back(Hex(message));
    }

    // Drains the channel before adding the line, so a message sent ahead of this hook stays ahead
    // of it in the list. Each value follows the hook's name after a space.
    template <class... Values>
    void Note(DataToken token, const char* hook, const Values&... values) {
        EXPECT_EQ(token, kToken) << hook;
        NoteSent();
        std::ostringstream text;
        text << hook;
        ((text << ' ' << values), ...);
        happened_.push_back(text.str());
    }

    bool Raw(DataToken token, std::uint32_t type, ByteSpan bytes) {
        if (consume) Note(token, "raw", type, Hex(bytes));
        return consume;
    }

    // Notes the question before answering, so the replies come after "type?" in the list.
    // Declining leaves information and reply as the connection passed them in.
    bool OnPanelTypeRequest(DataToken token, Datacom::PanelInformation& information,
                            Datacom::pan_type_reply_t& reply) override {
        Note(token, "type?");
        if (panelType == 0) return false;
        information = panelInformation;
        reply = Datacom::pan_type_reply_t::For(panelType);
        return true;
    }
    void OnPanelConfigured(DataToken t) override { Note(t, "configured"); }
    // This hook brings no token, so the constant is passed to satisfy Note()'s check.
    void OnMatriceReset() override { Note(kToken, "reset"); }
    void OnDialStarted(DataToken t) override { Note(t, "dial started"); }
    void OnDialStopped(DataToken t) override { Note(t, "dial stopped"); }
    void OnMatrixVersionRequest(U16 a, U16 b, U16 c, U8 d, U8 e, DataToken t) override {
        // The plus turns a byte into an int; streamed as it is, it would print as a character.
        Note(t, "version", a, b, c, +d, +e);
    }
    void OnSessionDisconnectRequest(const std::string& reason, DataToken t) override { Note(t, "disconnect", reason); }
    void OnMdxHandleNetworkConfigurationData(DataToken t, const CDataNetworkConfig& c) override {
        Note(t, "network", c.channel, c.min_jb, c.max_jb, +c.codec, +c.fec_level, +c.silencesuppr, +c.noisefilter,
             +c.echocancel);
    }
    // Writes the units as decimal numbers, so a zero inside a label and characters beyond ASCII
    // stay visible: "65,0,8364,".
    void OnMdxHandleTextDataUnicode(DataToken t, int fullKey, std::u16string_view label) override {
        std::string units;
        for (const auto unit : label) units += std::to_string(unit) + ",";
        Note(t, "label", fullKey, units);
    }
    void OnMdxHandleIndicationData(DataToken t, U8 key, U8 page, U8 region, U8 rate, U8 number, U8 value) override {
        Note(t, "indication", +key, +page, +region, +rate, +number, +value);
    }
    void OnMdxHandleMultiPotPos(DataToken t, U8 a, U8 b, U8 c, U8 d, ByteSpan positions) override {
        Note(t, "pots", +a, +b, +c, +d, Hex(positions));
    }
    void OnReceiveSipDialOut(const std::string& number, DataToken t) override { Note(t, "dial out", number); }
    void OnReceiveSipDisconnectOutboundCall(DataToken t) override { Note(t, "hang up"); }
    void OnReceiveSipDialInfoOutboundCall(const std::string& text, DataToken t) override { Note(t, "dial info", text); }
    void OnReceiveSipIncomingCallReply(bool ok, DataToken t) override { Note(t, "call reply", ok); }
    void OnReceiveSipDisconnectInboundCallReply(bool ok, DataToken t) override { Note(t, "hang-up reply", ok); }

    // The numbers 1 to 9 in these overloads are the message types on the wire, so a message handed
    // to the wrong overload shows up as a wrong number in the list.
    bool processRawDpi(DataToken t, const Datacom::port_msg_t& m) override {
        return Raw(t, 1, Datacom::BarePortMessage(m));
    }
    bool processRawDpi(DataToken t, const ip_panel_app_if_msg_username_password_t& b) override {
        return Raw(t, 2, b.bytes);
    }
    bool processRawDpi(DataToken t, const ip_panel_app_if_msg_nwk_connection_type_t& b) override {
        return Raw(t, 3, b.bytes);
    }
    bool processRawDpi(DataToken t, const ip_panel_app_if_msg_sys_diags_rq_t& b) override { return Raw(t, 4, b.bytes); }
    bool processRawDpi(DataToken t, const ip_panel_app_if_msg_pnl_diags_rq_t& b) override { return Raw(t, 5, b.bytes); }
    bool processRawDpi(DataToken t, const ip_panel_app_if_msg_sys_log_lvl_t& b) override { return Raw(t, 6, b.bytes); }
    bool processRawDpi(DataToken t, const ip_panel_app_if_msg_pnl_log_lvl_t& b) override { return Raw(t, 7, b.bytes); }
    bool processRawDpi(DataToken t, const ip_panel_app_if_msg_voip_remote_config_t& b) override {
        return Raw(t, 8, b.bytes);
    }
    bool processRawDpi(DataToken t, const ip_panel_app_if_msg_slave_control_t& b) override {
        return Raw(t, 9, b.bytes);
    }
    // Takes the types without a struct of their own. Its span still includes the four type bytes,
    // while the overloads above get just what follows the header.
    bool processRawDpi(DataToken t, std::uint32_t type, ByteSpan message) override { return Raw(t, type, message); }

    // Initialised before happened_, so no hook may run while the connection is being added: it
    // would write to a list that is not built yet.
    FakeChannel& channel_ = AddOverFakeChannel<CNorvastaDataConnection>(*this, kToken);
    Texts happened_;
};

// The size in shortest counts the whole message with its header: the bare code 63 after kPort
// needs 6 + 1 = 7 bytes.
struct Received {
    std::string message;
    std::size_t shortest;  ///< Any fewer bytes are dropped.
    Texts hooks;
};

// Numbers arrive high byte first: 0102 is 258. A label's full key has the region in its top byte,
// then the page, with the key in the lowest: region 1, page 2, key 4 give 0x01020004, or 16908292,
// and region 80 sets the sign bit. An odd byte after the last whole unit is dropped. Texts end at
// a zero byte, at their field's width or at the end of the message, whichever comes first; a dial
// info's length byte can shorten its text but not stretch it past the bytes received.
const Received kReceived[] = {
    {kPort + "63", 7, {"reset"}},
    {kPort + "86 01 000000000000 03", 15, {"dial started"}},
    {kPort + "86 02 000000000000 01", 15, {"dial stopped"}},
    {kPort + "87 01 02 f3 04 05 06", 13, {"indication 1 2 5 3 4 6"}},
    {kPort + "98 00 02 03 06 aabbcc", 11, {"pots 0 2 3 6 aabbcc"}},
    {kPort + "a9 01 04 02 00 0000 00 03 0041 0000 20ac 11223344", 15, {"label 16908292 65,0,8364,"}},
    {kPort + "a9 80 00 00 00 0000 00 ff 0041 00", 15, {"label -2147483648 65,"}},
    {kPort + "e7 0102 0304 0506 07 08", 15, {"version 258 772 1286 7 8"}},
    {kPort + "ec" + Field("bye", 40), 7, {"disconnect bye"}},
    {kPort + "ec" + Field(std::string(44, 'x'), 44), 7, {"disconnect " + std::string(40, 'x')}},
    {kPort + "f1 3132 00 33", 7, {"dial out 12"}},
    {kPort + "f1 313233", 7, {"dial out 123"}},
    {kPort + "f2 02", 8, {"call reply 1"}},
    {kPort + "f3 00", 8, {"hang-up reply 0"}},
    {kPort + "f4 02000000", 11, {"hang up"}},
    {kPort + "f5 02 313233", 8, {"dial info 12"}},
    {kPort + "f5 ff 313233", 8, {"dial info 123"}},
    {"00000003 0102 0304 0506 07 08 09 0a 0b", 15, {"network 258 772 1286 7 8 9 10 11"}},
};

// Sends each message whole, then every shorter piece of it from the empty one up. A piece of at
// least the shortest size must still raise something, if with less text: "f1 3132 00 33" cut after
// f1 raises "dial out" with an empty number.
TEST(PanelConnection, RaisesTheHookOfEachMessageAndDropsItWhenCutShort) {
    ManualClock clock;
    Panel panel;
    for (const auto& test : kReceived) {
        EXPECT_EQ(panel.Receive(test.message), test.hooks) << test.message;
        const auto bytes = FromHex(test.message);
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            // A fresh capture for each cut, so a line logged for an earlier one cannot satisfy the
            // check.
            const LogCapture log;
            clock.Advance(LogThrottle::kPeriod);  // So that each cut's line is written.
            const auto cut = Hex(ByteSpan{bytes}.first(size));
            EXPECT_EQ(panel.Receive(cut).empty(), size < test.shortest) << cut;
            EXPECT_EQ(log.Contains("too short"), size < test.shortest) << cut;
        }
    }
}

TEST(PanelConnection, OnlyLogsWhatItDoesNotServe) {
    const ManualClock clock;  // The tests before may have used up a throttled line's period.
    Panel panel;
    // The first case is a label like those in kReceived except for its flags, 0102 or 258 instead
    // of zero, which is enough to keep the hook from being raised. The unknown codes are logged in
    // decimal: 81 is 129, and 0c is 12.
    const std::pair<std::string, const char*> cases[] = {
        {kPort + "a9 01 05 02 00 0102 00 01 0041",
         "key:5, page:2, offset:0, flags:258, length:1, text: UNICODE STRING  A"},
        {kPort + "8c 00", "HandleTextData() -> deprecated"},
        {kPort + "81", "Unsupported message type:129 ]----"},
        {"00000002 c0ffee", "OnReceive -> USERNAME_PASSWORD"},
        {"0000000c", "OnReceive -> 12"},
    };
    for (const auto& [message, logged] : cases) {
        const LogCapture log;
        EXPECT_EQ(panel.Receive(message), Texts{}) << message;
        EXPECT_TRUE(log.Contains(logged)) << log.Text();
    }
}

// The hook gets the text that really came, while the log line keeps the length from the message,
// so both are checked for one message.
TEST(PanelConnection, LogsLengthBytesAsTheyCame) {
    const std::tuple<std::string, Texts, const char*> cases[] = {
        // 0x34 is '4': the byte promises four characters where two came.
        {kPort + "f5 34 3132", {"dial info 12"}, "HandleSipDialInfoOutboundCall dialing: 12 len: 4"},
        // Five units promised, two came.
        {kPort + "a9 01 04 02 00 0000 00 05 0041 0042",
         {"label 16908292 65,66,"},
         "HandleTextDataUnicode, region:1, key:4, page:2, offset:0, flags:0, length:5, text: UNICODE STRING  AB"},
    };
    for (const auto& [message, hooks, logged] : cases) {
        Panel panel;
        const LogCapture log;
        EXPECT_EQ(panel.Receive(message), hooks) << message;
        EXPECT_TRUE(log.Contains(logged)) << log.Text();
    }
}

// The clock stands still during the loop, so all the repeats fall into one period. The second
// message stops after the label's region, 8 bytes where 15 are needed.
TEST(PanelConnection, AMatrixCannotFloodTheLogWithWhatItMisspeaks) {
    ManualClock clock;
    Panel panel;
    const LogCapture log;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(panel.Receive(kPort + "81"), Texts{});
        EXPECT_EQ(panel.Receive(kPort + "a9 01"), Texts{});
    }
    // The two kinds of line are throttled apart: neither uses up the other's turn.
    EXPECT_EQ(log.Count("Unsupported message type:129 ]----"), 1);
    EXPECT_EQ(log.Count("too short"), 1);

    clock.Advance(LogThrottle::kPeriod);
    EXPECT_EQ(panel.Receive(kPort + "81"), Texts{});
    // The count includes the message that gets the line written: 999 were held back in the loop,
    // and this one makes 1000.
    EXPECT_TRUE(log.Contains("Unsupported message type:129 ]---- (1000 times since the last such line)")) << log.Text();
}

TEST(PanelConnection, LetsARawHookConsumeAnyMessage) {
    Panel panel;
    panel.consume = true;
    // Without the raw hook, code 80 would be a panel type request; no "type?" in the list shows
    // that consuming the message stops the decoding.
    EXPECT_EQ(panel.Receive("00000001 ffff 80 0102"), Texts{"raw 1 800102"});
    for (int type = 2; type <= 9; ++type) {
        const auto number = std::to_string(type);
        // The type is a single digit, so seven zeros before it make the four type bytes. This
        // would not hold from 10 on.
        EXPECT_EQ(panel.Receive("0000000" + number + Zeros(11)), Texts{"raw " + number + " " + Zeros(11)});
    }
    EXPECT_EQ(panel.Receive("0000000c aa"), Texts{"raw 12 0000000caa"});
}

TEST(PanelConnection, AnswersAPanelTypeRequest) {
    const std::string longInfo(70, 'i');
    // In described, each version takes one byte, one byte and two bytes: "1.2.3" is 01 02 0003. A
    // missing part is zero, as in "1.2", and a fourth is ignored. Parts keep their low bits, so
    // 257 gives 01 and 65538 gives 0002; an empty part or one starting with a letter gives zero,
    // and "2b" gives 2. The last text is cut to 64 bytes.
    const struct {
        std::uint16_t type;
        Datacom::PanelInformation information;
        std::string reply;
        std::string described;
    } cases[] = {
        {0x8012, {"1.2.3", "4.5.6", "Panel"}, "8012100001000001", "0102000304050006" + Field("Panel", 64)},
        {5, {"1.2", "3.4.5.6", longInfo}, "0005000001000001", "0102000003040005" + Field(longInfo.substr(0, 64), 64)},
        {6, {"257..65538", "v1.2b", ""}, "0006100001000001", "0100000200020000" + Zeros(64)},
    };
    Panel panel;
    // No type is set yet, so the hook declines. Both replies still go out, filled with zeros, and
    // the panel still counts as configured.
    EXPECT_EQ(panel.Receive(kPort + "80"),
              (Texts{"type?", kPort + "90" + Zeros(8), kPort + "9e" + Zeros(87), "configured"}));
    for (const auto& test : cases) {
        panel.panelType = test.type;
        panel.panelInformation = test.information;
        // The type, 7 zeros, 8 version bytes, 64 of text and 6 zeros add up to the 87 bytes that
        // are all zero in the declined case.
        const auto information = kPort + "9e" + test.reply.substr(0, 4) + Zeros(7) + test.described + Zeros(6);
        EXPECT_EQ(panel.Receive(kPort + "80 0102 0304"),
                  (Texts{"type?", kPort + "90" + test.reply, information, "configured"}));
    }
}

// A volume of -50 needs four steps when there is room, as the next test shows. With room for two,
// the third is refused and the fourth must not be tried, so exactly one refusal is counted.
TEST(PanelConnection, StepsTheMainVolumeUntilASendIsRefused) {
    // The last is a host volume far from the main volume: some 10^8 steps, none of which a full queue would take.
    for (const auto& [volume, room, sent] : {std::tuple{-50, 2U, 2U}, {INT32_MAX, 0U, 0U}}) {
        SCOPED_TRACE(volume);
        Panel p;
        p.Channel().room = static_cast<int>(room);
        p.SetVolumeChanged(kToken, -1, volume);
        EXPECT_EQ(p.Happened().size(), sent);
        EXPECT_EQ(p.Channel().refused, 1);
    }
}

TEST(PanelConnection, SendsTheBytesOfEachRequest) {
    // The first byte of keyAndValue is the key and the second its value: "0501" sets key 5 to 1.
    const auto key = [](const std::string& keyAndValue, const char* region) {
        return "93" + keyAndValue + Zeros(5) + region;
    };
    const auto volume = [](const std::string& value) { return "960001" + value + Zeros(5); };
    const std::string longText(300, 'x');
    // At most 79 characters are sent, so the 80-byte field keeps a zero at its end. The dial
    // info's length byte is then 4f, which is 79.
    const auto cutText = Field(longText.substr(0, 79), 80);
    Panel p;
    // Keys and volumes keep their low byte: 0x105 is sent as 05, 0x141 as 41. RequestVolume
    // presses and releases key 0 of region 0, then the key packed in its argument: 0x02000005 is
    // key 5 in region 2. Unlike received numbers, the numbers in the call messages go low byte
    // first: 486 is e6010000, and -2 is feffffff. Four messages with fd, or -3, lower the volume
    // towards -50. An empty list means that nothing may be sent, as for a token without a
    // connection.
    const std::pair<std::function<void()>, Texts> cases[] = {
        {[&] { p.SetPanelReset(kToken, 3); }, {kPort + "92" + Zeros(9)}},
        {[&] { p.SetFieldUpdate(kToken, 0x105, 2, 1, "unused"); }, {kPort + key("0501", "02")}},
        {[&] { p.SetStartDial(kToken); }, {key("0101", "02")}},
        {[&] { p.SetStopDial(kToken); }, {key("0000", "01")}},
        {[&] { p.SetDial(kToken, 12); }, {key("0c01", "02")}},
        {[&] { p.RequestVolume(kToken, 0x02000005); },
         {key("0001", "00"), key("0000", "00"), key("0501", "02"), key("0500", "02")}},
        {[&] { p.SetVolumeChanged(kToken, 0, 0x141); }, {volume("41")}},
        {[&] { p.SetVolumeChanged(kToken, -1, 10); }, {volume("03")}},
        {[&] { p.SetVolumeChanged(kToken, -1, -50); }, Texts(4, volume("fd"))},
        {[&] { p.SetVolumeChanged(kToken, -1, 0); }, {}},
        {[&] { p.SetVolumeChanged(kToken, -2, 10); }, {}},
        {[&] { p.SetProcessingAudio(kToken, true); }, {"0000000a0100"}},
        {[&] { p.SetProcessingAudio(kToken, false); }, {"0000000a0000"}},
        {[&] { p.SetDspSilenceDetection(kToken, true); }, {"0000000b0001"}},
        {[&] { p.SendReceiveSipDialOutReply(kToken, true, 2); }, {kPort + "f10102000000"}},
        {[&] { p.SendRecieveSipDisconnectOutboundCallReply(kToken, false, -2); }, {kPort + "f400feffffff"}},
        {[&] { p.NotifyDisconnectedSipCall(kToken, 486); }, {kPort + "f3e6010000"}},
        {[&] { p.NotifyIncomingSipCall(kToken, longText); }, {kPort + "f2" + cutText}},
        {[&] { p.NotifyIncomingSipCliInfo(kToken, "Bob"); }, {kPort + "f6" + Field("Bob", 80)}},
        {[&] { p.NotifyIncomingSipDialInfo(kToken, ""); }, {kPort + "f500" + Zeros(80)}},
        {[&] { p.NotifyIncomingSipDialInfo(kToken, "123"); }, {kPort + "f503" + Field("123", 80)}},
        {[&] { p.NotifyIncomingSipDialInfo(kToken, longText); }, {kPort + "f54f" + cutText}},
        {[&] { p.RequestConfList(kToken, true); }, {}},
        {[&] { p.SetStartDial(kToken + 1); }, {}},
    };
    // The cases share one Panel, and Happened() empties its list after each, so a message sent too
    // many fails the case that caused it.
    for (const auto& [request, expected] : cases) {
        request();
        EXPECT_EQ(p.Happened(), expected);
    }

    const LogCapture log;
    // Bytes are dumped as two lower-case digits, leading zero included, each followed by a space,
    // the last one too.
    p.LookupConnection(kToken)->Send(FromHex("000aff"));
    EXPECT_TRUE(log.Contains("[DCOM][NV] Send Dump 00 0a ff "));
}

}  // namespace
