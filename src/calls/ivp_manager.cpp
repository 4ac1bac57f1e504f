/*
 * Keeps the list of calls, starts outgoing ones, takes in incoming ones and supplies their keys.
 * `Initialize` readies the scheduler and the socket and makes the manager the endpoint's listener,
 * and `Start` then runs the scheduler on the calling thread. Calls from `ContactRemoteIVP` and
 * from `OnIncomingCall` both pass through `CreateConnection` into the list, and leave it through
 * `OnDisconnected`, or at once when an outgoing request fails. Calls that are not answered at once
 * may also be held in a waiting list under a number from their username. The settings, the list
 * and the waiting list each have their own mutex, and lookups return shared pointers that stay
 * valid after the lock is gone.
 */
#include "calls/ivp_manager.h"

#include <algorithm>

#include "calls/audio_registry.h"
#include "calls/managed_socket.h"
#include "foundation/log.h"
#include "foundation/scheduling/scheduler.h"
#include "foundation/strings.h"
#include "ivp/call/authentication.h"
#include "ivp/call/processor.h"
#include "ivp/call/processor_action.h"
#include "ivp/call/state_machine.h"
#include "ivp/endpoint.h"
#include "media/codecs/codec_table.h"

namespace {

constexpr char kModule[] = "General";
constexpr int kInitialCycleMs = 8;
/// The families of the codec table, and 0x04. Peers expect this very value.
constexpr std::uint32_t kLocalCapability = 0x0B64;

// "ivr.123.x" gives 123, while "bob.5" and a bare "ivr" give nothing, so such callers are not put
// on the waiting list.
std::optional<std::uint64_t> WaitingNumber(const std::string& username) {
    const auto parts = TokeniseStr(username, ".");
    if (parts.size() < 2 || parts[0] != "ivr") return std::nullopt;
    return AsUnsigned64(parts[1]);
}

ProcessorType ProcessorTypeFor(IVPConnectionType type) {
    if (type == IVPConnectionType::Matrix) return ProcessorType::Matrix;
    return type == IVPConnectionType::Other ? ProcessorType::Other : ProcessorType::Ordinary;
}

// Returns a copy of the shared pointer. The range must not change meanwhile, so callers hold the
// list's lock or search a copy. Its direction decides which of several matches is found.
template <class Iterator, class Predicate>
IVPManager::ConnectionPtr FirstOrNull(Iterator begin, Iterator end, Predicate matches) {
    const auto found = std::find_if(begin, end, matches);
    return found == end ? nullptr : *found;
}

}  // namespace

// The socket is built from the endpoint, so `endpoint_` must be initialised first. The order in
// which the members are declared decides that, not the order written here.
IVPManager::IVPManager()
    : endpoint_(std::make_shared<IvpEndpoint>()), socket_(std::make_unique<ManagedSocket>(endpoint_)) {
    endpoint_->localCapability = kLocalCapability;
}

// The listener goes first, so the endpoint brings no new call while the rest is taken down.
IVPManager::~IVPManager() {
    endpoint_->listener = nullptr;
    // Others may hold a connection for longer; it must not call this manager or the driver manager then.
    for (const auto& connection : Connections()) connection->Detach();
    // The registry is shared and may outlive the manager, so it is closed explicitly and not just
    // released.
    if (audioRegistry_) audioRegistry_->Close();
    if (!FCScheduler::IsDestroyed()) FCScheduler::Instance()->Terminate();
}

void IVPManager::SetListenPort(std::uint16_t port) {
    socket_->SetPort(port);
}

std::uint16_t IVPManager::GetListenPort() const {
    return socket_->Port();
}

void IVPManager::SetListenInterfaces(std::vector<std::string> addresses) {
    const std::lock_guard lock{settingsMutex_};
    listenInterfaces_ = std::move(addresses);
}

std::vector<std::string> IVPManager::GetListenInterfaces() const {
    const std::lock_guard lock{settingsMutex_};
    return listenInterfaces_;
}

void IVPManager::SetDefaultDecryptionKey(std::string hexKey) {
    const std::lock_guard lock{settingsMutex_};
    defaultDecryptionKey_ = std::move(hexKey);
}

// The registry is rebuilt only for a different driver manager, so a repeated call with the same
// one keeps the existing registry. A null one leaves no registry.
bool IVPManager::Initialize(IVPMediaAudioDriverManager* audioDriverManager) {
    if (audioDriverManager != audioDriverManager_) {
        audioDriverManager_ = audioDriverManager;
        audioRegistry_ = audioDriverManager ? std::make_shared<AudioRegistry>(*audioDriverManager) : nullptr;
    }
    auto* scheduler = FCScheduler::Instance();
    scheduler->Init();
    scheduler->SetSchedulerIntervalInMs(kInitialCycleMs);
    if (!InitializeIvpSocket()) return false;
    // Set after the socket has been reopened and before it starts serving, so the first call to
    // come in finds its listener. If the reopening fails, the listener is left as it was.
    endpoint_->listener = this;
    return StartSocketCommunication();
}

bool IVPManager::InitializeIvpSocket() {
    return socket_->Reopen();
}

bool IVPManager::StartSocketCommunication() {
    return socket_->OpenAndServe();
}

bool IVPManager::StopSocketCommunication() {
    socket_->Close();
    return true;
}

// The thread's id is kept while the scheduler runs, so that `Disconnect` can tell whether it must
// queue its work. It is reset afterwards, because a task queued then would have no running
// scheduler.
bool IVPManager::Start() {
    ivpThread_ = std::this_thread::get_id();
    const bool result = FCScheduler::Instance()->Run();
    ivpThread_ = std::thread::id{};
    return result;
}

bool IVPManager::Stop() {
    socket_->StopServing();
    return true;
}

std::uint16_t IVPManager::ReserveAvailableCallNumber() {
    return endpoint_->calls.reserve_nextAvailableCallNumber();
}

IVPManager::ConnectionPtr IVPManager::ContactRemoteIVP(const sIVPConnectionParam& parameters,
                                                       std::uint16_t localCallNumber) {
    const auto name = "IVPProc_" + parameters.UserName;
    const auto action = IVPProcessorAction::Start(endpoint_, localCallNumber, name);
    if (!action) {
        FC_LOG(2, kModule, "ContactRemoteIVP failed " << localCallNumber << name);
        FC_LOG(2, kModule,
               "ContactRemoteIVP failed " << parameters.UserId << ", " << parameters.MediaServer << ", "
                                          << parameters.CallingName);
        return nullptr;
    }

    auto& call = *action->Processor();
    call.proc_type = ProcessorTypeFor(parameters.ConnectionType);
    // Only an ordinary call keeps the quality asked for: 5 on a Matrix call becomes 0. It is set
    // before `Connect`, as is the processor type.
    call.network_quality = call.proc_type == ProcessorType::Ordinary ? parameters.NetworkQuality : 0;
    auto connection = CreateConnection(*action, parameters.ConnectionType);
    connection->SetConnectionType(parameters.ConnectionType);
    if (connection->Connect(parameters)) return connection;

    // Detaching first clears the listener, so ending the processor does not call back into the
    // connection and `OnDisconnected` is not raised for a call that never went out. It also keeps
    // the destructor from terminating the processor a second time. `call` stays valid after the
    // removal, because the local `connection` still holds the processor.
    connection->Detach();
    RemoveConnection(connection);
    ivp_processor_terminate(call);
    return nullptr;
}

// A token other than 0 decides alone: if it is unknown the result is false, even when a username
// was given. Only with token 0, as for a peer not heard from yet, is the username used, and the
// call is then ended without a hang-up message.
bool IVPManager::Disconnect(ConnectionToken token, const std::string& username) {
    if (token != 0) {
        const auto connection = FindConnection(token);
        return connection && connection->Disconnect(kLocalDisconnect);
    }
    const auto connection = username.empty() ? nullptr : FindConnection(username);
    if (!connection) return false;

    // If ending the processor has already reported the end, the second line does nothing, since
    // `Detach` lets only the first report through. The captured pointer keeps the connection alive
    // until the task has run.
    const auto tearDown = [connection] {
        ivp_processor_terminate(*connection->GetProcessor());
        connection->OnDisconnected();
    };
    const auto ivpThread = ivpThread_.load();
    // The work is queued only if the scheduler is running on another thread. On the IVP thread
    // itself, or with no scheduler running, it is done at once.
    if (ivpThread != std::thread::id{} && ivpThread != std::this_thread::get_id()) {
        return RunOnceOnScheduler("TearDown", tearDown);
    }
    tearDown();
    return true;
}

// Works on a copy, newest call first, so connections may leave the list meanwhile. `&=` does not
// short-circuit, so each connection is asked even after one has failed.
bool IVPManager::DisconnectAll() {
    const auto connections = Connections();
    bool allQueued = true;
    std::for_each(connections.rbegin(), connections.rend(),
                  [&](const ConnectionPtr& connection) { allQueued &= connection->Disconnect(kLocalDisconnect); });
    return allQueued;
}

void IVPManager::AddConnection(const ConnectionPtr& connection) {
    const std::lock_guard lock{connectionsMutex_};
    connections_.push_back(connection);
}

void IVPManager::RemoveConnection(const ConnectionPtr& connection) {
    const std::lock_guard lock{connectionsMutex_};
    std::erase(connections_, connection);
}

std::vector<IVPManager::ConnectionPtr> IVPManager::Connections() const {
    const std::shared_lock lock{connectionsMutex_};
    return connections_;
}

// Token 0 is turned away because calls whose peer is still silent share it. The search starts with
// the newest call, whereas the one by username starts with the oldest.
IVPManager::ConnectionPtr IVPManager::FindConnection(ConnectionToken token) const {
    if (token == 0) return nullptr;
    const std::shared_lock lock{connectionsMutex_};
    return FirstOrNull(connections_.rbegin(), connections_.rend(),
                       [token](const ConnectionPtr& candidate) { return candidate->GetToken() == token; });
}

IVPManager::ConnectionPtr IVPManager::FindConnection(const std::string& username) const {
    const std::shared_lock lock{connectionsMutex_};
    return FirstOrNull(connections_.begin(), connections_.end(),
                       [&](const ConnectionPtr& candidate) { return candidate->GetUsername() == username; });
}

// The tokens tell the calls apart, not the pointers: for a call with token 7, one with the same
// username and token 9 is found. Two calls that both still have token 0 do not find each other.
IVPManager::ConnectionPtr IVPManager::FindConnectionWithSameUsername(const ConnectionPtr& connection) const {
    const auto username = connection->GetUsername();
    const auto token = connection->GetToken();
    FC_LOG(32, kModule,
           "IVPManager::FindConnectionWithSameUsername() look for username " << username << " and token different of  "
                                                                             << token);
    const auto connections = Connections();
    auto other = FirstOrNull(connections.begin(), connections.end(), [&](const ConnectionPtr& candidate) {
        return candidate->GetToken() != token && candidate->GetUsername() == username;
    });
    if (other) {
        FC_LOG(16, kModule,
               "IVPManager::FindConnectionWithSameUsername() found connection with username "
                   << username << " and token: " << other->GetToken());
    }
    return other;
}

// Counts whatever is in the list, including calls still connecting or waiting for an answer.
std::size_t IVPManager::GetNumberOfActiveConnections() const {
    const std::shared_lock lock{connectionsMutex_};
    return connections_.size();
}

// Finding and removing happen under one lock, so of two callers with the same number only one gets
// the connection and the other gets null.
IVPManager::ConnectionPtr IVPManager::TakeConnectionFromWaitingList(std::uint64_t number) {
    const std::lock_guard lock{waitingMutex_};
    const auto node = waiting_.extract(number);
    return node ? node.mapped() : nullptr;
}

void IVPManager::RemoveConnectionFromWaitingList(const std::string& username) {
    if (const auto number = WaitingNumber(username)) TakeConnectionFromWaitingList(*number);
}

// True says only that the key was passed on, not that it fitted.
bool IVPManager::ProvideDecryptionKey(ConnectionToken token, const std::string& key) {
    ivp_processor_process_decryption_validation(*endpoint_, token, {key});
    return true;
}

bool IVPManager::DenyDecryptionKey(ConnectionToken token) {
    ivp_processor_deny_keys(*endpoint_, token);
    return true;
}

IVPManager::ConnectionPtr IVPManager::CreateConnection(IVPProcessorAction& action,
                                                       IVPConnection::EConnectionType /*type*/) {
    return IVPConnection::CreateConnection(*this, action);
}

// With this default no call reaches the waiting list; an override that returns another answer puts
// it to use.
eIVPAnswerCallResponse IVPManager::OnAnswerCall(const ConnectionPtr& /*connection*/) {
    return eIVPAnswerCallResponse::AnswerNow;
}

void IVPManager::OnConnected(const ConnectionPtr& connection) {
    FC_LOG(8, kModule, "IVPManager::OnConnected: Connection " << *connection);
}

void IVPManager::OnDisconnected(const ConnectionPtr& connection) {
    FC_LOG(8, kModule, "IVPManager::OnDisconnected: Connection " << *connection);
    RemoveConnection(connection);
    RemoveConnectionFromWaitingList(connection->GetUsername());
}

// With no default key set, the list is empty and does not hold one empty key.
std::vector<std::string> IVPManager::OnGetEncryptionKeys() {
    const std::lock_guard lock{settingsMutex_};
    if (defaultDecryptionKey_.empty()) return {};
    return {defaultDecryptionKey_};
}

std::optional<ivpcodecs_specific_config_> IVPManager::OnConfigureIncomingCodec(const ConnectionPtr& connection) {
    if (connection->GetCodecFamily() != kCodecFamilyOpus) return std::nullopt;
    return ivpcodecs_specific_config_{.vbr = true};
}

// The codec configuration is set before `OnAnswerCall`, so that hook already sees it and the media
// setup finds it when the call comes up.
eIVPAnswerCallResponse IVPManager::OnIncomingCall(ivp_processor_& call) {
    const auto connection = CreateConnection(*call.action, IVPConnectionType::Ivr);
    if (const auto codec = OnConfigureIncomingCodec(connection)) {
        connection->SetCodecConfig(ivpcodecs_codec_config_{*codec});
    }
    const auto response = OnAnswerCall(connection);
    const auto number = WaitingNumber(connection->GetUsername());
    // An override of `OnAnswerCall` may have ended the call by now. Its removal from the waiting
    // list would then be over, and an entry added here would keep a dead connection alive.
    if (response != eIVPAnswerCallResponse::AnswerNow && number && !call.IsEnding()) {
        const std::lock_guard lock{waitingMutex_};
        // A newer call with the same number replaces the earlier entry.
        waiting_[*number] = connection;
    }
    return response;
}

KeyList IVPManager::GetKeys() {
    return OnGetEncryptionKeys();
}

// The token passed to the hook is the one that `ProvideDecryptionKey` or `DenyDecryptionKey` needs
// to find this call again.
void IVPManager::RequestKeys(const ivp_processor_& call) {
    OnRequestEncryptionKeys(call.token, CallNumberOf(call.token));
}

void IVPManager::OnKeyInUse(const ivp_processor_& call) {
    OnUseKeyNotification(call.details.encryptKey, CallNumberOf(call.token));
}
