// The life of a connection, and what it tells about its call. Its media side is in ivp_connection_media.cpp.
#include "calls/ivp_connection.h"

#include <ostream>

#include "calls/audio_processor_action.h"
#include "calls/ivp_manager.h"
#include "foundation/log.h"
#include "ivp/call/processor.h"
#include "ivp/call/processor_action.h"
#include "ivp/call/routing.h"
#include "ivp/call/state_machine.h"
#include "ivp/data_processor_action.h"

namespace {

constexpr char kModule[] = "General";

/// Opens the constructor to `std::make_shared`.
struct PlainConnection : IVPConnection {
    PlainConnection(IVPManager& manager, IVPProcessorAction& action) : IVPConnection(manager, action) {}
};

// Every value is copied. The three provisioning values go by position, so their order must stay
// frame size, frame time, frames per packet. The type, the network quality, the config key, the
// codec config and the P2P flag are not passed on here: `ContactRemoteIVP` and `Connect` take
// those from the same parameters themselves.
ContactParameters ToContactParameters(const sIVPConnectionParam& from) {
    return {.host = from.MediaServer,
            .port = from.MediaServerPort,
            .encrypted = from.Encrypted,
            .description = {.userId = from.UserId,
                            .username = from.UserName,
                            .displayname = from.DisplayName,
                            .callednumber = from.CalledNumber,
                            .callingName = from.CallingName,
                            .encryptKey = from.EncryptionKey,
                            .authKey = from.AuthenticationKey,
                            .protectionLevel = from.ProtectionLevel,
                            .codecFamily = from.CodecFamily,
                            .samplingRate = from.SamplingRate,
                            .provisioning = {from.FrameSize, from.FrameTime, from.FramesPerPacket}}};
}

}  // namespace

// The connection joins the manager's list only after `make_shared` has returned, because
// `shared_from_this` works only once a shared pointer owns the object.
std::shared_ptr<IVPConnection> IVPConnection::CreateConnection(IVPManager& manager, IVPProcessorAction& action) {
    auto connection = std::make_shared<PlainConnection>(manager, action);
    manager.AddConnection(connection);
    return connection;
}

// The processor gets a plain pointer to this object, which `Detach` takes back. The hooks behind
// it call `shared_from_this`, so the processor must not use them before construction is over.
IVPConnection::IVPConnection(IVPManager& manager, IVPProcessorAction& action)
    : manager_(manager), processor_(action.Processor()) {
    FC_LOG(4, kModule, "IVPConnection::IVPConnection()");
    processor_->listener = this;
}

IVPConnection::~IVPConnection() {
    FC_LOG(4, kModule, "IVPConnection::~IVPConnection()");
    // Only one that was never given to the manager can go while it is up, and only on the IVP thread.
    if (Detach()) ivp_processor_terminate(*processor_);
    // The flag is set before the wake, so whatever the wake sets going finds it set already.
    processor_->ap_terminating = true;
    ivp_processor_wake(*processor_);
    // There is no audio action if the call never got as far as `Initialize`.
    if (audioAction_) audioAction_->InitiateDestruction();
}

// The settings that the call request does not carry are stored first, for
// `ConfigureMediaProcessing` to read once the call is up. After this, `codecConfig_` always holds
// a value, whereas on an incoming call it may stay empty. The log entry names the server, the user
// and the codec, but none of the keys. On false, the caller has to undo the call, as
// `ContactRemoteIVP` does.
bool IVPConnection::Connect(const sIVPConnectionParam& parameters) {
    forceP2PAudio_ = parameters.ForceP2PAudio;
    {
        const std::lock_guard lock{mutex_};
        configKey_ = parameters.ConfigKey;
        codecConfig_ = ivpcodecs_codec_config_{parameters.CodecConfig};
    }
    // clang-format off
    FC_LOG(8, kModule, "IVPConnection::Connect()\nParameters for IVP connection:"
           << "\n\t           UserName = " << parameters.UserName
           << "\n\t        DisplayName = " << parameters.DisplayName
           << "\n\t        MediaServer = " << parameters.MediaServer << ':' << parameters.MediaServerPort
           << "\n\t        CallingName = " << parameters.CallingName
           << "\n\t        CodecFamily = " << parameters.CodecFamily
           << "\n\t       SamplingRate = " << parameters.SamplingRate
           << "\n\t          FrameSize = " << parameters.FrameSize
           << "\n\t          FrameTime = " << parameters.FrameTime
           << "\n\t    FramesPerPacket = " << parameters.FramesPerPacket);
    // clang-format on
    return ivp_processor_contact_remote_node(*processor_, ToContactParameters(parameters));
}

// A call that is already disconnected counts as success. Otherwise the connection leaves the
// waiting list at once, on the calling thread, and the hang-up itself runs later on the scheduler.
// The task keeps the connection alive through `self` and has its own copy of the reason. True
// therefore does not mean that the peer has been told yet.
bool IVPConnection::Disconnect(const std::string& reason) {
    if (state_ == State::Disconnected) return true;
    manager_.RemoveConnectionFromWaitingList(GetUsername());
    return RunOnceOnScheduler("HangUp", [self = shared_from_this(), reason] { self->Hangup(reason); });
}

// The result is the processor's link flag as it stands after the answer has been handled, not the
// answer itself.
bool IVPConnection::AnsweringCall(eIVPAnswerCallResponse response) {
    ivp_processor_answer_call(*processor_, response);
    return processor_->linked;
}

// The local shared pointer keeps the processor alive, so `linked` can still be read after the call
// has been torn down.
bool IVPConnection::Hangup(const std::string& reason) {
    // Hanging up may destroy this object.
    const auto call = processor_;
    ivp_processor_hangup(*call, reason, CallEndReason_Local);
    return call->linked;
}

bool IVPConnection::OnNetworkTimeout() {
    FC_LOG(8, kModule, "IVPConnection::OnNetworkTimeout");
    const auto call = processor_;
    ivp_processor_hangup(*call, "Network Timeout", CallEndReason_NetworkTimeout);
    return call->linked;
}

bool IVPConnection::WriteData(std::span<const std::uint8_t> bytes) {
    return ivp_processor_transmit_data(*processor_, bytes);
}

// Only the step from Connecting to Connected is let through. If `Detach` has already set
// Disconnected, the exchange fails and no audio side is built for a dead call; a second call of
// this method ends the same way. The manager is told last, so its hook finds the media processor
// configured.
void IVPConnection::OnConnected() {
    auto expected = State::Connecting;
    if (!state_.compare_exchange_strong(expected, State::Connected)) {
        FC_LOG(2, kModule, "IVPConnection::OnConnected() Failed to connect as current state is no more connecting !!!");
        return;
    }
    Initialize();
    ConfigureMediaProcessing();
    manager_.OnConnected(shared_from_this());
}

// `Detach` gives true just once, so the manager hears of the end once, even when a teardown and
// the processor both report it.
void IVPConnection::OnDisconnected() {
    FC_LOG(8, kModule, "IVPConnection::OnDisconnected");
    if (Detach()) manager_.OnDisconnected(shared_from_this());
}

// The atomic exchange lets exactly one caller get past the first line, whichever thread it is on.
// Clearing the listener stops further hooks from the processor, while `processor_` itself is kept
// so that the getters still answer afterwards.
bool IVPConnection::Detach() {
    if (state_.exchange(State::Disconnected) == State::Disconnected) return false;
    processor_->listener = nullptr;
    if (audioAction_) audioAction_->OnDisconnected();
    return true;
}

void IVPConnection::OnReceivedData(const ivp_frame_& frame) {
    // The pointer is loaded once into a local, so the null test and the call use the same value
    // even if `SetDataProcessor` runs in between. Frames that come before the connection is up, or
    // after it has ended, are logged and dropped.
    if (auto* processor = dataProcessor_.load(); processor && state_ == State::Connected) {
        processor->OnReceivedData(frame);
        return;
    }
    FC_LOG(4, kModule,
           "Received message on con " << GetUsername() << " [" << GetLocalCallNumber()
                                      << "] while data processor not setup");
}

void IVPConnection::OnVoiceDetected(int value) {
    manager_.OnVoiceDetected(shared_from_this(), value);
}

void IVPConnection::OnSilenceDetected(int value) {
    manager_.OnSilenceDetected(shared_from_this(), value);
}

// Each of these holds the connection meanwhile, as a hook may end the call and so drop the last other hold.

void IVPConnection::OnCallEstablished() {
    // The temporary shared pointer lives until the end of the full expression, so it outlasts the
    // virtual call.
    shared_from_this()->OnConnected();
}

void IVPConnection::OnCallCleared() {
    // This one matters most: the manager erases its entry during the call, and that may be the
    // last other hold.
    shared_from_this()->OnDisconnected();
}

void IVPConnection::OnCallData(const ivp_frame_& frame) {
    shared_from_this()->OnReceivedData(frame);
}

void IVPConnection::OnCallAudio(FramePtr frame) {
    shared_from_this()->OnReceivedAudio(std::move(frame));
}

void IVPConnection::SetConfigKey(const std::string& key) {
    const std::lock_guard lock{mutex_};
    configKey_ = key;
}

// Returns a copy made under the lock, as another thread may replace the string at any time.
std::string IVPConnection::GetConfigKey() const {
    const std::lock_guard lock{mutex_};
    return configKey_;
}

std::optional<ivpcodecs_codec_config_> IVPConnection::GetCodecConfig() const {
    const std::lock_guard lock{mutex_};
    return codecConfig_;
}

void IVPConnection::SetCodecConfig(std::optional<ivpcodecs_codec_config_> config) {
    const std::lock_guard lock{mutex_};
    codecConfig_ = config;
}

// clang-format off
ConnectionToken IVPConnection::GetToken() const { return processor_->token; }
std::uint16_t IVPConnection::GetLocalCallNumber() const { return processor_->localCallNumber; }
std::uint16_t IVPConnection::GetRemoteCallNumber() const { return processor_->remoteCallNumber; }
std::uint32_t IVPConnection::GetUserId() const { return processor_->Get(&CallDetails::userId); }
std::string IVPConnection::GetUsername() const { return processor_->Get(&CallDetails::username); }
std::string IVPConnection::GetDisplayname() const { return processor_->Get(&CallDetails::displayname); }
std::string IVPConnection::GetCallingName() const { return processor_->Get(&CallDetails::callingName); }
std::string IVPConnection::GetCalledNumber() const { return processor_->Get(&CallDetails::callednumber); }
std::string IVPConnection::GetRemoteIPAddr() const { return Ipv4ToString(GetNRemoteIPAddr()); }
std::uint32_t IVPConnection::GetNRemoteIPAddr() const { return processor_->Get(&CallDetails::remoteIPV4Addr); }
std::uint16_t IVPConnection::GetRemoteIPPort() const { return processor_->Get(&CallDetails::remoteIPPort); }
std::uint8_t IVPConnection::GetNetworkQuality() const { return processor_->network_quality; }
std::uint8_t IVPConnection::GetProtectionLevel() const { return processor_->Get(&CallDetails::protectionLevel); }
// Only the low 16 bits are kept: 0x10004 would read as 4.
std::uint16_t IVPConnection::GetCodecFamily() const { return processor_->Get(&CallDetails::codecFamily) & 0xFFFF; }
// The return type has room for rates up to 65535, so 48000 fits and 96000 would not.
std::uint16_t IVPConnection::GetSamplingRate() const { return processor_->Get(&CallDetails::samplingRate); }
std::uint16_t IVPConnection::GetFrameTime() const { return processor_->Get(&CallDetails::provisioning).frameTime; }
std::uint16_t IVPConnection::GetFrameSize() const { return processor_->Get(&CallDetails::provisioning).frameSize; }
bool IVPConnection::IsEncrypted() const { return processor_->encrypted; }
std::string IVPConnection::GetEncryptKey() const { return processor_->Get(&CallDetails::encryptKey); }
int IVPConnection::GetCallEndReason() const { return processor_->error; }
std::string IVPConnection::GetCallEndReasonString() const { return processor_->Get(&CallDetails::error_string); }
// clang-format on

std::uint16_t IVPConnection::GetFramesPerPacket() const {
    return processor_->Get(&CallDetails::provisioning).framesPerPacket;
}

// Each type but Matrix is written as "IVR", `Other` included. The audio part is added only once
// `Initialize` has published the audio action.
void IVPConnection::WriteState(std::ostream& out) const {
    out << "to: " << (connectionType_ == EConnectionType::Matrix ? "Mdx" : "IVR");
    if (const auto* audio = audio_.load()) audio->WriteAudioState(out);
}

// `std::to_string` gives the call number in decimal, whatever number base the stream is set to.
std::ostream& operator<<(std::ostream& out, const IVPConnection& connection) {
    return out << "name:" << connection.GetUsername() << " rmtIp:" << connection.GetRemoteIPAddr()
               << " lclCallNb:" << std::to_string(connection.GetLocalCallNumber());
}
