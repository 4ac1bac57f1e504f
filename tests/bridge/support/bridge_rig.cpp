/*
 * Drives a real client core and a scripted server on one thread, so that a test controls each
 * cycle of a call. Dial starts a connection over loopback, and Step then moves everything on: it
 * completes a pending log-on, confirms a pending authentication, and runs the core, the scheduler
 * and the event bus. What the client reports comes back through OnEvent, which turns it into a
 * line of text that TakeEvents hands out. In the other direction, the server's data link stores
 * each incoming message in a vector that the test can read. Nothing advances unless Step runs, so
 * a test must step or settle between sending and checking.
 */
#include "bridge/support/bridge_rig.h"

#include <sstream>
#include <stdexcept>
#include <utility>

#include "audio/inventory/device_info_manager.h"
#include "client/events/client_events.h"
#include "datalink/ivp_data_connection.h"
#include "messages/data_frame.h"

namespace {

class RecordingConnection : public IvpDataConnection {
public:
    // The vector is held by reference and belongs to the ScriptedServer, so it must outlive the
    // connection.
    RecordingConnection(CDataEndPoint& endpoint, DataToken token, std::shared_ptr<IVPConnection> call,
                        std::vector<ByteVector>& received)
        : IvpDataConnection(endpoint, token, std::move(call)), received_(received) {}

    // The span only views the message, so the bytes are copied to outlast this call.
    void OnReceive(ByteSpan message) override { received_.emplace_back(message.begin(), message.end()); }

private:
    std::vector<ByteVector>& received_;
};

template <class... Fields>
std::string Words(const Fields&... fields) {
    // A space goes before each field and the first is cut off at the end: Words("status", 42, 3)
    // builds " status 42 3" and returns "status 42 3". At least one field is needed, since
    // substr(1) throws on an empty string.
    std::ostringstream text;
    ((text << ' ' << fields), ...);
    return text.str().substr(1);
}

// Tests compare these strings literally, so changing the order or the choice of fields changes
// what they must expect.
std::string Describe(const IClientEvent& event) {
    if (const auto* e = event.As<ICPresenceServerOnLine>())
        return Words("online", e->serverId, IVPAddress{e->serverAddress});
    if (const auto* e = event.As<ICDataConnectionStatus>())
        return e->ready ? "ready" : Words("ended", e->disconnectReason);
    if (const auto* e = event.As<ICContactStatusUpdate>()) return Words("status", e->participantId, e->status);
    if (const auto* e = event.As<ICReceivedInvite>())
        return Words("invite", e->conferenceId, e->userName, e->command, IVPAddress{e->senderAddress});
    if (const auto* e = event.As<ICReceivedChatMsg>()) return Words("chat", e->senderId, e->senderName, e->message);
    if (const auto* e = event.As<ICNewContactGroupItem>()) return Words("group", e->modification, e->groupId, e->name);
    if (const auto* e = event.As<ICNewContactItem>()) return Words("contact", e->modification, e->userId, e->groupId);
    if (const auto* e = event.As<ICNewConferenceItem>())
        return Words("conference", e->conferenceId, e->name, e->permission, e->index, e->count);
    if (const auto* e = event.As<ICRemoveConferenceItem>()) return Words("removed", e->conferenceId);
    if (const auto* e = event.As<ICConfStatusUpdate>()) return Words("own", e->conferenceId, e->status);
    if (const auto* e = event.As<ICConfParticipantUpdate>())
        return Words("member", e->conferenceId, e->participantId, e->value, e->command);
    if (const auto* e = event.As<ICConfSignalEvent>())
        return Words("signal", e->conferenceId, static_cast<int>(e->kind), e->on);
    if (const auto* e = event.As<IClientMdxTextEvent>())
        return Words("label", e->fullKey, std::string(e->text.begin(), e->text.end()));
    if (const auto* e = event.As<IClientMdxIndicatorEvent>())
        return Words("indicator", e->key, e->page, e->region, e->flashRate, e->value);
    if (const auto* e = event.As<IClientMdxAudioMute>()) return Words("mute", e->mute);
    if (const auto* e = event.As<IClientMdxCallEvent>()) return Words("called", e->called);
    // An event with no case above still leaves a trace, as its type number, so an unexpected one
    // is not lost.
    return Words("type", static_cast<int>(event.type));
}

}  // namespace

ScriptedServer::ScriptedServer() {
    // The callbacks are in place before Initialize, so that no call can come in unnoticed.
    calls.onConnected = [this](const auto& call) { OnEstablished(call); };
    calls.onDisconnected = [this](const auto& call) { OnReleased(call); };
    calls.Initialize(&audio);
}

ScriptedServer::~ScriptedServer() {
    if (const auto link = link_.lock()) RemoveConnection(link);
    // The calls member is destroyed after this body, and after link_ and received. A disconnection
    // reported that late must not reach OnReleased.
    calls.onDisconnected = nullptr;
}

bool ScriptedServer::IsLinked() const {
    const auto link = link_.lock();
    // A link that has been destroyed counts as down, just like one that is not connected.
    return link && link->IsConnected();
}

void ScriptedServer::SendBytes(ByteSpan message) {
    // Without a link the message is dropped silently, so a test should connect first.
    if (const auto link = link_.lock()) link->Send(message);
}

void ScriptedServer::Send(const CVsMessage& message, IVPAddress sender) {
    // The frame is a temporary that lasts until SendBytes returns. It is always addressed to the
    // rig's own user.
    SendBytes(IVP_DataFrame{sender, BridgeRig::kOwnAddress, message});
}

std::shared_ptr<CDataConnection> ScriptedServer::CreateConnection(DataToken token,
                                                                  const std::shared_ptr<IVPConnection>& call) {
    auto link = std::make_shared<RecordingConnection>(static_cast<IvpDataEndpoint&>(*this), token, call, received);
    // This is a weak reference, so it does not prolong the link's life. A newer call's link
    // replaces it, and sending then goes to that one.
    link_ = link;
    return link;
}

BridgeRig::BridgeRig() {
    // The settings are written before SetConfig hands the store over, so they are there from the
    // first read.
    store->SetInteger(FCConfig::SECTION_CONNECTION, FCConfig::IVP_BASE_LISTEN_PORT, 0);
    store->SetString(FCConfig::SECTION_CONNECTION, "defaultInitialHexKey", kTestKey);
    config->SetConfig(store);
    bus->DelayedStart(CLASS_IP);
    ivp.SetIvpManager(&manager);
    // Both lambdas read the rig's members when they are called, which is why a test can still
    // replace resolveHost or startLookUp after construction.
    core.Init({ivp, *PortAudioInfoManager::Instance(), logins.Factory(),
               [this](const std::string& host) { return resolveHost(host); },
               [this](std::function<void()> body) { return startLookUp(std::move(body)); }});
    core.RegisterEventHandler(this);
    ivp.StartPeriodicActions();
}

BridgeRig::~BridgeRig() {
    // The manager is declared after ivp and so is destroyed before it. The pointer is cleared
    // first, so that ivp is not left with a dangling one.
    ivp.SetIvpManager(nullptr);
}

void BridgeRig::Dial(IClientCommandIF::ConnectionType type) {
    // The answering side must expect the same kind of call as the one dialled, so this is set
    // before the call goes out.
    server.calls.incomingType = IsMatrixCall(type) ? IVPConnectionType::Matrix : IVPConnectionType::Ivr;
    core.CreateConnectionGeneric(id, {"ann", "secret"}, {"studio", 1}, kUserId,
                                 {"127.0.0.1", server.calls.GetListenPort()}, type, {-1, std::chrono::seconds{10}}, {},
                                 2, nullptr);
}

void BridgeRig::Connect(IClientCommandIF::ConnectionType type) {
    Dial(type);
    if (!StepUntil([this] { return server.IsLinked(); })) throw std::runtime_error{"The data link did not come up"};
    Settle();
}

CVsMsg2x8 BridgeRig::Authentication() {
    return {CVsMessage::CMD_AUTHENTICATED, kServer.id, kOwnAddress.value};
}

void BridgeRig::Authenticate() {
    server.Send(Authentication());
    Settle();
}

void BridgeRig::Step(int cycles) {
    for (int i = 0; i < cycles; ++i) {
        // The log-on gets the same key that the constructor stored as the default, and finishes
        // before the core runs in this cycle.
        if (const auto task = logins.RunningTask(id)) {
            task->SetInitialHexKey(kTestKey);
            task->SetAuthenticationHexKey(kTestKey);
            logins.Finish(id);
        }
        // The exchange clears the flag, so one request gets one confirmation. It is given here,
        // outside the event handler that noted the request.
        if (std::exchange(confirmationWanted_, false)) core.SetAuthenticateResult(id, true);
        core.RunCycle();
        time.Step();
        bus->DispatchQueued(CLASS_IP);
    }
}

bool BridgeRig::StepUntil(const std::function<bool()>& condition, int cycles) {
    for (; !condition(); Step()) {
        // The condition is tested before the first step and again after the last one: with 2
        // cycles there are up to three tests and two steps. With 0 it is tested once and nothing
        // moves.
        if (cycles-- == 0) return false;
    }
    return true;
}

void BridgeRig::Settle() {
    // Loopback delivers a datagram before its send returns, so this is a matter of cycles, not of real time.
    Step(40);
}

std::vector<std::string> BridgeRig::TakeEvents() {
    return std::exchange(events_, {});
}

void BridgeRig::OnEvent(const IClientEvent& event) {
    if (event.As<ICOnAuthenticate>()) {
        // The request is answered in the next Step and does not show up in TakeEvents.
        confirmationWanted_ = true;
    } else {
        events_.push_back(Describe(event));
    }
}
