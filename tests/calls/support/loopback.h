/// IVP managers on loopback sockets, for tests of the call layer and as scripted peers for the layers above it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calls/ivp_manager.h"
#include "foundation/bytes.h"
#include "media/driver/audio_driver_manager.h"
#include "support/stepped_time.h"

/// The key that admits a call to a `RecordingManager`.
inline constexpr char kTestKey[] = "2b7e151628aed2a6abf7158809cf4f3c";

/// A clear call with 20 ms packets of PCM at 48 kHz, to a port of this host.
sIVPConnectionParam LoopbackParameters(std::uint16_t port);

/// A manager that notes what its hooks are told, and collects the DATA of each call. Whoever steps the scheduler owns
/// all of it. `Initialize` makes it listen on a free port.
class RecordingManager : public IVPManager {
public:
    RecordingManager();
    ~RecordingManager() override;

    /// Takes the DATA payloads that the call has received.
    std::vector<ByteVector> TakeData(const IVPConnection& call);

    ConnectionPtr CreateConnection(IVPProcessorAction& action, IVPConnection::EConnectionType type) override;
    eIVPAnswerCallResponse OnAnswerCall(const ConnectionPtr& connection) override;
    void OnConnected(const ConnectionPtr& connection) override;
    void OnDisconnected(const ConnectionPtr& connection) override;
    void OnVoiceDetected(const ConnectionPtr& connection, int value) override;
    void OnSilenceDetected(const ConnectionPtr& connection, int value) override;
    bool OnRequestEncryptionKeys(ConnectionToken token, std::uint16_t peerCallNumber) override;

    // The script.
    eIVPAnswerCallResponse answer = eIVPAnswerCallResponse::AnswerNow;
    /// `Matrix` makes this side take incoming calls as a matrix does.
    IVPConnectionType incomingType = IVPConnectionType::Ivr;
    /// Makes, and adds, the connections in place of the plain factory.
    std::function<ConnectionPtr(IVPProcessorAction&)> factory;
    /// Called last. `onConnected` may give the call a data processor of its own, which then gets the DATA.
    std::function<void(const ConnectionPtr&)> onConnected;
    std::function<void(const ConnectionPtr&)> onDisconnected;

    // The record.
    /// "offered", "connected", "voice", "silence" and "disconnected <reason> <text>", in order.
    std::vector<std::string> events;
    std::weak_ptr<IVPConnection> newestCall;
    std::vector<ConnectionToken> keyRequests;

private:
    class DataCollector;

    std::map<std::uint16_t, std::shared_ptr<DataCollector>> collectors_;
};

/// Both ends of one call.
struct CallEnds {
    std::shared_ptr<IVPConnection> client;
    std::shared_ptr<IVPConnection> server;
};

/// Two listening managers on one stepped scheduler. Their audio moves only when a test calls `WriteMedia` and
/// `ReadMedia`.
class LoopbackManagers {
public:
    LoopbackManagers();
    ~LoopbackManagers();

    /// `LoopbackParameters` for a call from the client to the server.
    sIVPConnectionParam Parameters() const { return LoopbackParameters(server.GetListenPort()); }

    /// Places the call and steps until both ends are connected. Throws when they do not get there.
    CallEnds Connect(const sIVPConnectionParam& parameters);
    CallEnds Connect() { return Connect(Parameters()); }

    SteppedScheduler time;
    IVPMediaAudioDriverManager clientAudio;
    IVPMediaAudioDriverManager serverAudio;
    RecordingManager client;
    RecordingManager server;
};
