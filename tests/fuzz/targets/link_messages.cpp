// Messages from a server or a matrix, over a real call and its link, through the client's handlers into the presence
// model, the keys and the host's events, while the user gives commands. The first step chooses the type of the
// connection; each later one begins with an `Action`.

#include <array>
#include <sstream>

#include "addon/core/event_json.h"
#include "bridge/support/bridge_rig.h"
#include "controller/client_controller.h"
#include "foundation/json/json.h"
#include "fuzz/harness/script.h"
#include "fuzz/harness/target.h"
#include "messages/data_frame.h"
#include "messages/message.h"

namespace {

using Commands = IClientCommandIF;

// `Choose` takes the first byte modulo `Count`, so 7 means `Command`. `Count` has to stay last,
// and reordering the others changes what stored inputs do.
enum class Action {
    Raw,        ///< the message
    Session,    ///< command (2), payload
    Command,    ///< index into kCommands, conference (4), value
    Reconnect,  ///< whether the server hangs up first
    Key,        ///< index into kKeys, sub-key, state
    Count
};

using Command = void (*)(Commands&, int id, std::uint32_t conference, std::uint8_t value);
// The index comes from the input modulo the size, so the order of the entries is part of the
// corpus format, as with `Action`.
constexpr std::array<Command, 12> kCommands{
    [](Commands& core, int id, std::uint32_t key, std::uint8_t value) { core.UpdateConference(id, key, value); },
    [](Commands& core, int id, std::uint32_t key, std::uint8_t value) {
        // One byte feeds both arguments: 7 gives a volume of 700 and a flag that is set.
        core.SetConferenceVolume(id, key, 100 * value, value % 2);
    },
    [](Commands& core, int id, std::uint32_t key, std::uint8_t value) { core.SetDimLevel(id, key, 100 * value); },
    [](Commands& core, int id, std::uint32_t key, std::uint8_t) { core.MuteConference(id, key); },
    [](Commands& core, int id, std::uint32_t key, std::uint8_t) { core.UnMuteConference(id, key); },
    [](Commands& core, int id, std::uint32_t key, std::uint8_t on) { core.CallConferenceParticipants(id, key, on); },
    [](Commands& core, int id, std::uint32_t key, std::uint8_t value) {
        core.SendEventToConference(id, key, value / 2, value % 2);
    },
    [](Commands& core, int id, std::uint32_t key, std::uint8_t) { core.RMKConferenceParticipants(id, key); },
    [](Commands& core, int id, std::uint32_t key, std::uint8_t value) {
        core.SendConfConfLink(id, key, Presence::ConferenceKey::kFirstProgramId, value, value % 2);
    },
    [](Commands& core, int id, std::uint32_t, std::uint8_t role) { core.ChangeParticipantRole(id, role); },
    [](Commands& core, int id, std::uint32_t key, std::uint8_t value) { core.MdxUpdatekey(id, key & 0xFF, 1, value); },
    [](Commands& core, int id, std::uint32_t, std::uint8_t) { core.MdxResetPanelAction(id); },
};

/// A matrix's reply button and two pairs of buttons, two channel keysets, and their reply key.
constexpr std::array<GlobalKey, 6> kKeys{0x10000, 0x10002, 0x10004, 0x10000000, 0x10000001, kReplyKey};

constexpr std::string_view kRole = R"({"type": "RK-TVN", "settings": {"keysets": [
    {"connections": [{"res": "connections/1"}],
     "keys": [{"keyIndex": 0, "type": "TalknListen"}, {"keyIndex": 1, "type": "Call"}, {"keyIndex": 2, "type": "RMK"}]},
    {"connections": [{"res": "connections/2"}], "isAutoListen": false, "keys": [{"keyIndex": 0, "type": "Talk"}]}]}})";

/// Whatever texts a peer puts into an event, the host gets JSON.
void CheckHostEvent(const IClientEvent& event) {
    // One queue serves the whole process. It is drained right after each event, so a text that is
    // not JSON aborts while the message that caused it is still being handled.
    static EventQueue queue;
    nodeICC_Callback(queue, event);
    queue.Drain([](const TICEvents& delivered) {
        JSONDocument document;
        FC_CHECK(JSONParse(document, delivered.text));
    });
}

// Brings the client to a linked state before any later step is read. The callback, keys,
// configuration and role are in place before the logon, so events that it causes are checked too.
void LogOn(BridgeRig& rig, IClientController& controller, Commands::ConnectionType type) {
    controller.registerCallBack(CheckHostEvent);
    controller.setAppMode(AppMode::kMixed);
    // Creates every key but the last, the reply key, which `Key` steps can still press. Only the
    // first key gets true as its first argument.
    for (const GlobalKey key : std::span{kKeys}.first(kKeys.size() - 1)) controller.ksCreateKey(key == kKeys[0], key);
    controller.setConfig(EConnectionType::Server, 0, 16000, 48000, 48000, 2);
    controller.setRole(1, kRole, false);

    // Takes the number of a throwaway task and expects the logon below to get the next one. This
    // holds only while no other task is made in between.
    rig.id = IClientTask{}.GetTaskId() + 1;
    // The server must know the type of the incoming call before the logon places it.
    if (type == Commands::ConnectionType_Meridax) rig.server.calls.incomingType = IVPConnectionType::Matrix;
    controller.logon("127.0.0.1", rig.server.calls.GetListenPort(), "ann", "secret", type);
    controller.RunActions();
    rig.core.SetUserId(rig.id, BridgeRig::kUserId);
    FC_CHECK(rig.StepUntil([&rig] { return rig.server.IsLinked(); }));
    rig.Step(5);
}

// Carries out one step. What an action leaves unread is ignored, and the rig runs after each
// action, so its effects are worked through before the next step.
void Step(BridgeRig& rig, IClientController& controller, ByteReader in, Budget& reconnections) {
    const auto action = Choose<Action>(in);
    if (action == Action::Raw) {
        rig.server.SendBytes(in.Rest());
    } else if (action == Action::Session) {
        // Any 16-bit value passes, whether or not the enumeration names it. Unlike `Raw`, this
        // puts a well-formed header in front, so the input's bytes serve as payload.
        const CVsMessage header{static_cast<CVsMessage::Command>(in.U16Be())};
        ByteVector message = IVP_DataFrame{IVPAddress::AnyRouterAddress, BridgeRig::kOwnAddress, header};
        ByteWriter::Appending(message).Bytes(in.Rest());
        rig.server.SendBytes(message);
    } else if (action == Action::Command) {
        const Command command = kCommands[in.U8() % kCommands.size()];
        // Read ahead of the call, because C++ leaves the order in which arguments are evaluated
        // open. The value is then the only read among them; the sub-key below is handled likewise.
        const std::uint32_t conference = in.U32Be();
        command(rig.core, rig.id, conference, in.U8());
    } else if (action == Action::Key) {
        const GlobalKey key = kKeys[in.U8() % kKeys.size()];
        const int subKey = in.U8();
        controller.updateKey(key, subKey, in.U8());
        // The label itself is dropped; the call is there to run the code that builds it in the
        // state after the key press.
        controller.ksGetLabel(key);
        controller.RunActions();
    } else if (reconnections.Take(1) > 0) {
        // A byte other than zero makes the server drop its calls, and zero makes the client
        // reconnect by itself. Once the budget of two is spent, such a step only lets the rig run.
        in.U8() != 0 ? rig.server.calls.DisconnectAll() : rig.core.ReConnect(rig.id);
        rig.Settle();
        // The clock is moved by hand, so timers of up to half a minute come due without real
        // waiting.
        rig.time.clock.Advance(std::chrono::seconds{30});
        rig.Settle();
    }
    rig.Step(3);
}

// The rig is new for each input, so its state does not carry over. The controller is declared
// after the rig whose core it uses, and is therefore destroyed before it.
void Fuzz(ByteSpan input, std::span<const Commands::ConnectionType> types) {
    const auto steps = SplitSteps(input);
    BridgeRig rig;
    IClientController controller{rig.core, nullptr};
    // The first byte picks the type modulo the size of the list: 6 gives the third of the four
    // session types, while the panel list has a single choice.
    LogOn(rig, controller, types[ByteReader{steps.front()}.U8() % types.size()]);
    Budget reconnections{2};
    for (const auto& step : std::span{steps}.subspan(1)) Step(rig, controller, ByteReader{step}, reconnections);

    // Printing the model walks every item and every link in it.
    std::ostringstream inventory;
    // Both formats go into a string that is thrown away, not to the console, whose output
    // `FuzzTarget::Run` limits.
    rig.model->PrintInventoryOn(inventory, false, Presence::Manager::eInventoryFormat::Text);
    rig.model->PrintInventoryOn(inventory, false, Presence::Manager::eInventoryFormat::Json);

    // Whatever was said, the user can still log off.
    controller.logoff(false);
    FC_CHECK(rig.StepUntil([&rig] { return rig.manager.GetNumberOfActiveConnections() == 0; }));
}

constexpr std::array kSessionTypes{Commands::ConnectionType_User, Commands::ConnectionType_Partyline,
                                   Commands::ConnectionType_KalimarChannel, Commands::ConnectionType_IpInterfaceB};
constexpr std::array kPanelTypes{Commands::ConnectionType_Meridax};

// The name is both the key under which the constructor registers the target and the name of its
// corpus folder. The registry keeps the object's address, so it must live as long as the process.
const FuzzTarget session{"session_messages", [](ByteSpan input) { Fuzz(input, kSessionTypes); }};
const FuzzTarget panel{"panel_messages", [](ByteSpan input) { Fuzz(input, kPanelTypes); }};

}  // namespace
