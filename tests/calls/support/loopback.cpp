#include "calls/support/loopback.h"

#include <stdexcept>
#include <utility>

#include "ivp/call/processor.h"
#include "ivp/call/processor_action.h"
#include "ivp/data_processor_action.h"
#include "media/codecs/codec_table.h"

sIVPConnectionParam LoopbackParameters(std::uint16_t port) {
    return {.UserId = 42,
            .UserName = "operator",
            .MediaServer = "127.0.0.1",
            .MediaServerPort = port,
            .EncryptionKey = kTestKey,
            .CodecFamily = kCodecFamilyPcm,
            .SamplingRate = 48000,
            .FrameSize = 96,
            .FrameTime = 48,
            .FramesPerPacket = 20};
}

class RecordingManager::DataCollector : public IVPDataProcessorAction {
public:
    void OnReceivedData(const ivp_frame_& frame) override {
        payloads.emplace_back(frame.Payload().begin(), frame.Payload().end());
    }

    std::vector<ByteVector> payloads;
};

RecordingManager::RecordingManager() {
    SetDefaultDecryptionKey(kTestKey);
}

RecordingManager::~RecordingManager() = default;

std::vector<ByteVector> RecordingManager::TakeData(const IVPConnection& call) {
    const auto collector = collectors_.find(call.GetLocalCallNumber());
    return collector == collectors_.end() ? std::vector<ByteVector>{} : std::exchange(collector->second->payloads, {});
}

IVPManager::ConnectionPtr RecordingManager::CreateConnection(IVPProcessorAction& action,
                                                             IVPConnection::EConnectionType type) {
    auto connection = factory ? factory(action) : IVPManager::CreateConnection(action, type);
    newestCall = connection;
    return connection;
}

eIVPAnswerCallResponse RecordingManager::OnAnswerCall(const ConnectionPtr& connection) {
    events.emplace_back("offered");
    connection->SetConnectionType(incomingType);
    if (incomingType == IVPConnectionType::Matrix) connection->GetProcessor()->proc_type = ProcessorType::Matrix;
    return answer;
}

void RecordingManager::OnConnected(const ConnectionPtr& connection) {
    events.emplace_back("connected");
    auto& collector = collectors_[connection->GetLocalCallNumber()];
    collector = std::make_shared<DataCollector>();
    connection->SetDataProcessor(collector.get());
    IVPManager::OnConnected(connection);
    if (onConnected) onConnected(connection);
}

void RecordingManager::OnDisconnected(const ConnectionPtr& connection) {
    events.push_back("disconnected " + std::to_string(connection->GetCallEndReason()) + " " +
                     connection->GetCallEndReasonString());
    IVPManager::OnDisconnected(connection);
    if (onDisconnected) onDisconnected(connection);
}

void RecordingManager::OnVoiceDetected(const ConnectionPtr& /*connection*/, int /*value*/) {
    events.emplace_back("voice");
}

void RecordingManager::OnSilenceDetected(const ConnectionPtr& /*connection*/, int /*value*/) {
    events.emplace_back("silence");
}

bool RecordingManager::OnRequestEncryptionKeys(ConnectionToken token, std::uint16_t /*peerCallNumber*/) {
    keyRequests.push_back(token);
    return true;
}

LoopbackManagers::LoopbackManagers() {
    IVPProcessorAction::s_maxCallsPerRun = 4;
    if (!client.Initialize(&clientAudio) || !server.Initialize(&serverAudio)) throw std::runtime_error{"No socket"};
}

LoopbackManagers::~LoopbackManagers() = default;

CallEnds LoopbackManagers::Connect(const sIVPConnectionParam& parameters) {
    CallEnds ends{.client = client.ContactRemoteIVP(parameters, client.ReserveAvailableCallNumber())};
    const auto connected = [&ends, this] {
        ends.server = server.newestCall.lock();
        return ends.server && ends.server->GetState() == IVPConnection::State::Connected &&
               ends.client->GetState() == IVPConnection::State::Connected;
    };
    server.newestCall.reset();
    if (!ends.client || !time.RunUntil(connected)) throw std::runtime_error{"The call did not connect"};
    return ends;
}
