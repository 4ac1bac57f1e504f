#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "calls/connection_param.h"
#include "calls/ivp_connection.h"
#include "ivp/call/listeners.h"

class AudioRegistry;
class ManagedSocket;
struct IvpEndpoint;

/// Places and answers the calls of one UDP socket, and keeps those that exist.
///
/// Any thread, but for what is marked as belonging to the IVP thread: the one inside `Start`, or whichever steps the
/// scheduler. Destroy it only while no cycle runs. Doing so terminates the scheduler and drops the remaining calls,
/// without a word to their peers and without calling a hook.
class IVPManager : private EndpointListener {
public:
    using ConnectionPtr = std::shared_ptr<IVPConnection>;

    /// The cause that the peer is given when this side hangs up.
    static constexpr char kLocalDisconnect[] = "Local Disconnect";
    struct Stats {};

    IVPManager();
    IVPManager(const IVPManager&) = delete;
    IVPManager& operator=(const IVPManager&) = delete;
    virtual ~IVPManager();

    // ---- Set-up ----

    /// 0 lets the system choose. Once the socket is open, the getter gives the port that it really has.
    void SetListenPort(std::uint16_t port);
    std::uint16_t GetListenPort() const;

    /// Only kept: the socket listens on every interface.
    void SetListenInterfaces(std::vector<std::string> addresses);
    std::vector<std::string> GetListenInterfaces() const;

    /// The key that admits incoming calls. There is none until the owner sets one.
    void SetDefaultDecryptionKey(std::string hexKey);

    /// Opens the socket on the listen port, false when that is taken, and sets the scheduler's cycle to 8 ms.
    ///
    /// The driver manager moves the calls' audio, and must outlive this manager. With null, each call opens a driver
    /// of its own.
    virtual bool Initialize(IVPMediaAudioDriverManager* audioDriverManager);
    IVPMediaAudioDriverManager* GetAudioDriverManager() const { return audioDriverManager_; }

    /// Replaces the socket by a new one on the listen port. On failure there is none.
    virtual bool InitializeIvpSocket();

    /// Opens a socket on the first free port from the listen port upwards, and serves it.
    bool StartSocketCommunication();
    /// Closes the socket. The calls stay, and carry on after `StartSocketCommunication`.
    bool StopSocketCommunication();

    /// Makes the calling thread the IVP thread: runs the scheduler until it is terminated.
    virtual bool Start();
    /// Ceases to read the socket and to send queued frames.
    virtual bool Stop();

    // ---- Calls ----

    /// A number for `ContactRemoteIVP`; 0 when none is free.
    virtual std::uint16_t ReserveAvailableCallNumber();

    /// Places a call. Null, and no hook is called, when the number is taken, the server is unknown or a key is
    /// unusable. IVP thread.
    virtual ConnectionPtr ContactRemoteIVP(const sIVPConnectionParam& parameters, std::uint16_t localCallNumber);

    /// Hangs up the call with the token. With token 0, ends the call with the user name without telling its peer.
    /// False when there is no such call.
    virtual bool Disconnect(ConnectionToken token, const std::string& username);
    virtual bool DisconnectAll();

    /// For the factories of connections.
    virtual void AddConnection(const ConnectionPtr& connection);

    /// The newest call with the token; none has token 0.
    virtual ConnectionPtr FindConnection(ConnectionToken token) const;
    /// The oldest call with the user name.
    virtual ConnectionPtr FindConnection(const std::string& username) const;
    virtual ConnectionPtr FindConnectionWithSameUsername(const ConnectionPtr& connection) const;
    std::size_t GetNumberOfActiveConnections() const;

    /// Incoming calls named "ivr.<number>..." whose answer is pending wait under that number.
    ConnectionPtr TakeConnectionFromWaitingList(std::uint64_t number);
    void RemoveConnectionFromWaitingList(const std::string& username);

    virtual bool ReadStatistics(Stats& /*stats*/, bool /*reset*/) { return true; }

    // ---- Answers to `OnRequestEncryptionKeys`, on the IVP thread. Always true. ----

    virtual bool ProvideDecryptionKey(ConnectionToken token, const std::string& key);
    virtual bool DenyDecryptionKey(ConnectionToken token);

    // ---- Hooks, called on the IVP thread with no lock held ----

    /// Makes the connection of a new call and adds it with `AddConnection`.
    virtual ConnectionPtr CreateConnection(IVPProcessorAction& action, IVPConnection::EConnectionType type);

    virtual eIVPAnswerCallResponse OnAnswerCall(const ConnectionPtr& connection);
    /// The codec settings of an incoming call, whose caller sends none. By default, for Opus, a variable bit rate of
    /// the library's choice; nothing for the other codecs, which read none.
    virtual std::optional<ivpcodecs_specific_config_> OnConfigureIncomingCodec(const ConnectionPtr& connection);
    virtual void OnConnected(const ConnectionPtr& connection);
    /// An override must call this one, which lets go of the connection.
    virtual void OnDisconnected(const ConnectionPtr& connection);
    virtual void OnVoiceDetected(const ConnectionPtr& /*connection*/, int /*value*/) {}
    virtual void OnSilenceDetected(const ConnectionPtr& /*connection*/, int /*value*/) {}

    /// The keys that admit an incoming call: the default one.
    virtual std::vector<std::string> OnGetEncryptionKeys();
    /// None of them fits a call, which now waits 20 s for `ProvideDecryptionKey`.
    virtual bool OnRequestEncryptionKeys(ConnectionToken /*token*/, std::uint16_t /*peerCallNumber*/) { return false; }
    virtual bool OnUseKeyNotification(const std::string& /*key*/, std::uint16_t /*peerCallNumber*/) { return false; }

private:
    friend class IVPAudioProcessorAction;

    eIVPAnswerCallResponse OnIncomingCall(ivp_processor_& call) override;
    KeyList GetKeys() override;
    void RequestKeys(const ivp_processor_& call) override;
    void OnKeyInUse(const ivp_processor_& call) override;

    void RemoveConnection(const ConnectionPtr& connection);
    std::vector<ConnectionPtr> Connections() const;

    const std::shared_ptr<IvpEndpoint> endpoint_;
    const std::unique_ptr<ManagedSocket> socket_;
    IVPMediaAudioDriverManager* audioDriverManager_ = nullptr;
    std::shared_ptr<AudioRegistry> audioRegistry_;  ///< Null without a driver manager.
    std::atomic<std::thread::id> ivpThread_{};      ///< While `Start` runs.

    // None of these locks is taken while another is held.
    mutable std::mutex settingsMutex_;
    std::vector<std::string> listenInterfaces_;
    std::string defaultDecryptionKey_;

    mutable std::shared_mutex connectionsMutex_;
    std::vector<ConnectionPtr> connections_;  ///< Oldest first.

    std::mutex waitingMutex_;
    std::map<std::uint64_t, ConnectionPtr> waiting_;
};
