#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/command_interface.h"
#include "client/events/client_events.h"
#include "controller/audio_gate.h"
#include "controller/connection_slot.h"
#include "controller/keys/key_panel.h"
#include "controller/media_configuration.h"

class ClientRuntime;
class IClientManager;

/// The one object that the host drives: logs on and off, keeps the keys and roles, and gates the microphone.
///
/// Any thread. One lock covers the keys, the roles and the connections; it is taken before the gate's and the client
/// manager's. After stop() the commands do nothing and the queries give zero.
class IClientController final : public IClientEventHandler, public KeyCommands {
public:
    /// Called under the controller's lock, on any thread: it must return promptly and not use the controller.
    using EventCallback = std::function<void(const IClientEvent&)>;

    /// Brings the process's client up, with its log and settings in `configPath`, and returns when it takes commands.
    /// A later call returns the same controller, which lasts as long as the process.
    static IClientController* Create(const std::string& configPath, std::shared_ptr<IClientLoginDelegate> delegate);
    /// Null before Create().
    static IClientController* Instance();
    static void WriteLog(const char* file, int line, unsigned level, const char* module, std::string_view text);

    /// A controller without threads, on a client core that somebody else runs. `delegate` authenticates the log-ons to
    /// a server.
    IClientController(IClientManager& core, std::shared_ptr<IClientLoginDelegate> delegate);
    ~IClientController() override;

    /// Ends the client for good and waits for its threads. Must be called before the process exits, and not from one
    /// of the client's own threads.
    bool stop();
    /// Close the UDP socket, and open it again.
    bool pause();
    bool resume();
    bool pauseMediaSpecificDirection(IClientCommandIF::Direction direction);
    bool resumeMediaSpecificDirection(IClientCommandIF::Direction direction);

    // Log-on: logon.cpp

    /// Queues a log-on, unless the application mode rules it out.
    void logon(const std::string& server, int port, const std::string& user, const std::string& password,
               long connectionType);
    /// Also discards the queued log-ons. No event of the ended connections follows.
    bool logoff(bool matrixOnly);
    /// 1 with a call in progress, 0 on the way there, -1 after a failure or without a connection.
    int getConnectionStatus(EConnectionType which) const;
    /// One cycle of the action runner: the periodic work, then at most one log-on.
    void RunActions();

    // Events: event_handling.cpp

    int registerCallBack(EventCallback callback);
    void OnEvent(const IClientEvent& event) override;
    bool updateAudioGate(bool mute, bool force);
    /// Takes no lock: for the audio thread.
    bool isOutgoingAudioMuted() const { return gate_.IsMuted(); }

    // Keys: key_facade.cpp

    int setAppMode(int mode);
    /// Without a text, a role that is not known gives 1; otherwise 0. `fromServer` locks the role's priorities.
    int setRole(int roleId, std::optional<std::string_view> roleJson, bool fromServer);
    void resetAllKeysets(bool applyPriority, std::string_view reason);
    /// `subKey` is one of a matrix key's two buttons, or an EKeyIndicator; on the reply key also 8 for the next caller,
    /// 9 for the one before and 10 to remove the caller.
    void updateKey(GlobalKey globalKey, int subKey, int state);
    bool ksCreateKey(int type, GlobalKey globalKey);
    void ksResetKey(GlobalKey globalKey);
    bool ksIsReplyKey(GlobalKey globalKey);
    bool ksIsKeyOnline(GlobalKey globalKey);
    int ksGetIntercomType(GlobalKey globalKey);
    int ksGetIntercomState(GlobalKey globalKey, int indicator);
    bool ksGetIntercomFlashing(GlobalKey globalKey);
    int ksGetIntercomFlashRate(GlobalKey globalKey, int indicator);
    int ksGetCurrentVolume(GlobalKey globalKey);
    int ksSetCurrentVolume(GlobalKey globalKey, int volume);
    int ksGetCurrentPriority(GlobalKey globalKey, bool withFlag);
    int ksSetCurrentPriority(GlobalKey globalKey, int priority);
    std::u32string ksGetLabel(GlobalKey globalKey);
    long ksGetConfId(GlobalKey globalKey);
    static bool isLeverEmulation() { return true; }

    // Settings: client_controller.cpp. The first six are as in MediaConfiguration.

    void setConfig(EConnectionType which, int codecIndex, int netSampleRate, int captureSampleRate,
                   int playbackSampleRate, int networkQuality);
    void setCodec(EConnectionType which, int codecIndex);
    void setAudioRate(int captureRate, int playbackRate);
    int getAudioCaptureSamplingRate() const;
    int getAudioPlaybackSamplingRate() const;
    int getAudioSampleDuration(EConnectionType which) const;
    void setInfo(std::string_view osVersion, std::string_view appVersion, std::string_view appInfo);
    /// Saves the settings, and from now on keeps them in the file `path`.
    void setConfigPath(const std::string& path);
    void setConfigValue(std::string_view section, std::string_view name, std::string_view value);
    /// These two take no lock.
    bool mdxProcessingAudio(bool enable);
    bool mdxDspSilenceDetection(bool enable);

    // The server connection: server_commands.cpp

    bool requestConferences();
    void updateConference(long conferenceId, int status) override;
    void setVolumeOnConference(long conferenceId, int volume, int priority) override;
    int getConferenceStatus(long conferenceId);
    bool sendConferenceCallSignal(long conferenceId, int state) override;
    bool sendConferenceEventSignal(long conferenceId, int event, int state) override;
    bool sendConferenceRMKSignal(long conferenceId) override;
    void sendInvite(int command, long conferenceId, IVPAddress destination);
    void sendChatMessage(IVPAddress destination, std::string_view text);
    void setStatus(int status);
    void setUserId(std::uint64_t id);
    void setUserName(std::string_view name);
    void setEncryptionMode(int mode);
    void setEncryptionKeys(const std::vector<std::string>& keys);
    /// The name under which the volumes and priorities of this log-on are stored.
    std::string getConnectionConfigKey() const;

private:
    static constexpr int kNone = IClientCommandIF::kNoConnection;
    static constexpr int kDefaultRole = 5;

    struct Connection {
        std::atomic<int> id = kNone;
        /// Its data connection is ready.
        std::atomic<bool> online = false;
        std::optional<int> lastStatus = {};
        std::string user = {};
        std::string server = {};
    };

    struct ICActionLogon {
        ServerAddress server;
        UserCredentials user;
        IClientCommandIF::ConnectionType type;
    };

    /// Runs `command` under the lock, unless the client has stopped; the result is then value-initialised.
    template <class Command>
    auto Locked(Command command) const {
        const std::lock_guard lock{mutex_};
        return stopped_ ? decltype(command())() : command();
    }

    // From here on the caller holds the lock.

    void periodicAction();
    void doLogon(const ICActionLogon& action);
    int ConnectToServer(const ICActionLogon& action);
    int ConnectLikeAPanel(const ICActionLogon& action);
    void AttachDevices(EConnectionType which);
    void DetachDevices(EConnectionType which);

    void Dispatch(const IClientEvent& event);
    void Raise(const IClientEvent& event) const;
    void OnDataConnectionStatus(ICDataConnectionStatus event);
    void OnNewConferenceItem(const ICNewConferenceItem& item);
    void OnConferenceStatus(const ICConfStatusUpdate& event);
    void OnConferenceSignal(const ICConfSignalEvent& event);
    void OnKeyText(const IClientMdxTextEvent& event);
    void OnKeyIndicator(const IClientMdxIndicatorEvent& event);
    void OnAuthenticationFailed(const IClientMdxAuthticationFailed& event);
    void OnChannelReplyEvent(const ReplyDisplay& display) override;
    bool IsOfServer(const IClientEvent& event) const { return event.connectionId == connections_.server.id; }

    void UpdateChannelKey(GlobalKey globalKey, int subKey, int state);
    void UpdateMatrixKey(GlobalKey button, int state);
    /// The answer of one key, or zero when there is no such key.
    template <class Question>
    auto AskKey(GlobalKey globalKey, Question question);
    template <class Question>
    auto AskChannel(GlobalKey globalKey, Question question);

    IClientManager& core_;
    const std::shared_ptr<IClientLoginDelegate> loginDelegate_;
    std::unique_ptr<ClientRuntime> runtime_;

    /// Recursive, as the keys send their commands through the public operations.
    mutable std::recursive_mutex mutex_;
    std::atomic<bool> stopped_ = false;
    EventCallback eventCallback_;

    PerConnection<Connection> connections_;
    std::deque<ICActionLogon> queuedLogons_;
    unsigned periodicCycles_ = 0;
    std::string userName_;
    std::uint32_t userIdHash_ = 0;
    bool serverLogonStarted_ = false;
    int audioTransactionNumber_ = -1;

    KeyPanel panel_{*this};
    MediaConfiguration media_;
    std::map<int, TVNRole> roles_;
    int roleId_ = -1;
    bool roleFromJson_ = false;

    std::set<GlobalKey> talkingKeys_;
    AudioGate gate_;
};
