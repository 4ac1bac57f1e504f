#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/events/client_event.h"
#include "client/events/connection_statistics.h"
#include "client/ports/call_control.h"
#include "client/ports/device_inventory.h"
#include "client/ports/login_delegate.h"
#include "client/settings/media_options.h"
#include "client/task/audio_route.h"
#include "presence/types/enums.h"
#include "presence/types/ivp_address.h"

struct ServerAddress {
    std::string host;

    /// Only the low 16 bits count.
    int port = 0;
};

struct UserCredentials {
    std::string userName;
    std::string password;
};

/// How a connection comes back after a failure.
struct ReconnectPolicy {
    /// Attempts in a row; negative for no limit.
    int maxTries = 0;

    /// The wait is drawn from between one and two intervals.
    std::chrono::milliseconds interval{0};
};

/// An empty name leaves the device unnamed.
struct AudioDeviceNames {
    std::string playback;
    std::string record;
};

/// Everything that the application can ask of the client core. IClientManager implements it.
///
/// Any thread but an audio thread. No command touches the network: most leave an action on the connection for the IVP
/// thread, and their `true` means queued, not done. They answer false for an id that names no live connection.
class IClientCommandIF {
public:
    /// Selects the log-on, unless the connection has a delegate, and the rules of the call.
    enum ConnectionType : int {
        ConnectionType_Partyline = 0,       ///< No log-on: the built-in key, and the application's confirmation.
        ConnectionType_User = 1,            ///< User log-on over SOAP.
        ConnectionType_KalimarChannel = 2,  ///< Channel log-on over SOAP.
        ConnectionType_IpInterface = 3,     ///< As ConnectionType_Partyline.
        ConnectionType_Meridax = 4,         ///< Matrix log-on over TCP.
        ConnectionType_GenericNoAuth = 5,   ///< No log-on: the key is a digest of user name and password.
        ConnectionType_IpInterfaceB = 6,    ///< As ConnectionType_Partyline, with peer-to-peer audio.
    };

    enum AudioDirection : int { AudioDirection_Capture = 0, AudioDirection_Playback = 1 };

    /// The client only stores it.
    enum E_InstanceType : int { InstanceType_Default = 0 };

    using CodecType = ::CodecType;
    using Direction = CallControl::Direction;
    using EncryptionMode = ::EncryptionMode;
    using LossProtectionMode = ::LossProtectionMode;
    using SilenceSupressionMode = ::SilenceSupressionMode;

    static constexpr int kNoConnection = -1;

    /// For DestroyConnection.
    static constexpr int kAllConnections = 0;

    /// What GetConnectionStatus answers for an id that it does not know.
    static constexpr int kStatusNoSuchConnection = 13;

    /// What GetConferenceStatus answers in place of a status; -1 means that the server has reported none.
    static constexpr int kConferenceStatusNotInCall = -2;
    static constexpr int kConferenceStatusNoSuchConnection = -10;

    /// The event ids of SendEventToConference.
    static constexpr int kTalkEvent = 1;
    static constexpr int kControlEvent = 2;

    virtual ~IClientCommandIF() = default;

    // The process

    virtual std::string GetVersionName() = 0;
    virtual int GetVersionMajor() = 0;
    virtual int GetVersionMinor() = 0;
    virtual int GetVersionBuildType() = 0;
    virtual int GetVersionBuildNumber() = 0;
    virtual int GetAudioManagerType() = 0;
    virtual void* GetAudioManagerHandle() = 0;
    virtual E_InstanceType GetInstanceType() = 0;

    /// Has every connection cleared; the task loop ends when none is left, or after that many cycles. Always true.
    virtual bool ShutDownApplication(int shutdownPeriodInCycles) = 0;

    // Events

    /// Calls the handlers in the order of their registration, on the caller's thread.
    virtual void OnEvent(const IClientEvent& event) = 0;

    /// The handler is not owned. Null, or one that is registered already, is ignored.
    virtual void RegisterEventHandler(IClientEventHandler* handler) = 0;

    /// Waits for a delivery on another thread to end; the handler is not called afterwards.
    virtual void UnRegisterEventHandler(IClientEventHandler* handler) = 0;

    // Creating connections. A request for the user and log-on server of a live connection creates none: it has that one
    // reconnect, gives its id, and answers false.

    /// Reconnects as the settings say.
    virtual bool CreateConnection(int& connectionId, const UserCredentials& user, const ServerAddress& loginServer,
                                  const ServerAddress& mediaServer, ConnectionType type, unsigned networkQuality) = 0;
    virtual bool CreateConnection(int& connectionId, const UserCredentials& user, const ServerAddress& loginServer,
                                  const ServerAddress& mediaServer, ConnectionType type, ReconnectPolicy reconnect,
                                  unsigned networkQuality) = 0;

    /// A ConnectionType_Partyline connection, which reconnects as the settings say.
    virtual bool CreateConnection(int& connectionId, std::string_view userName, std::string_view displayName,
                                  std::uint32_t userId, const ServerAddress& server,
                                  const AudioDeviceNames& devices) = 0;

    /// Tries below 1, and an interval of 0, are taken from the settings. `delegate` may be null.
    virtual bool CreateConnectionGeneric(int& connectionId, const UserCredentials& user,
                                         const ServerAddress& loginServer, std::uint32_t userId,
                                         const ServerAddress& mediaServer, ConnectionType type,
                                         ReconnectPolicy reconnect, const AudioDeviceNames& devices,
                                         unsigned networkQuality, std::shared_ptr<IClientLoginDelegate> delegate) = 0;
    virtual bool CreateConnectionGenericWithDisplayName(int& connectionId, std::string_view displayName,
                                                        const UserCredentials& user, const ServerAddress& loginServer,
                                                        std::uint32_t userId, const ServerAddress& mediaServer,
                                                        ConnectionType type, ReconnectPolicy reconnect,
                                                        const AudioDeviceNames& devices, unsigned networkQuality,
                                                        std::shared_ptr<IClientLoginDelegate> delegate) = 0;

    // Connections

    virtual bool ReConnect(int connectionId) = 0;

    /// Redials the connections that have a call. False only when no changed setting required it.
    virtual bool ReconnectAllConnections(bool onlyIfRequiredBySettingChange) = 0;
    virtual bool DestroyConnection(int connectionId) = 0;
    virtual bool DestroyAllConnections() = 0;

    /// The IClientTask::TaskStatus, of a recently ended connection too, or kStatusNoSuchConnection.
    virtual int GetConnectionStatus(int connectionId) = 0;

    /// The results of failed actions since the last call, separated by commas.
    virtual std::string GetConnectionLastActionError(int connectionId) = 0;

    /// Both set the user id.
    virtual void SetKey(int connectionId, std::uint32_t key) = 0;
    virtual void SetUserId(int connectionId, std::uint64_t userId) = 0;
    virtual void SetUserName(int connectionId, std::string_view name) = 0;
    virtual void SetEncryptionMode(int connectionId, int mode) = 0;
    virtual void SetEncryptionKeys(int connectionId, const std::vector<std::string>& keys) = 0;

    /// Holds for the volumes that are set from now on, in the running call too.
    virtual void SetConnectionConfigKey(int connectionId, std::string_view key) = 0;

    // Audio devices and routes

    /// Only the first call after a change reports it.
    virtual IClientAudioDeviceStatus HasAudioDeviceStatusChanged() = 0;
    virtual bool IsTransactionNumberValid(int transactNbr) = 0;

    /// -1 for a stale transaction number.
    virtual int GetNbrAvailableAudioDevices(int transactNbr) = 0;
    virtual IClientAudioDeviceInfo GetAudioDeviceInformation(int transactNbr, int devIdx) = 0;
    virtual IClientAudioDeviceInfo GetLastInputAudioDevice() = 0;
    virtual IClientAudioDeviceInfo GetLastOutputAudioDevice() = 0;
    virtual bool AttachConnectionToAudioDevice(int transactNbr, int connectionId, int devIdx, int portIdx,
                                               AudioDirection direction) = 0;
    virtual bool DetachConnectionFromAudioDevice(int transactNbr, int connectionId, int devIdx, int portIdx,
                                                 AudioDirection direction) = 0;

    /// An empty name stores the default file name of that direction in the settings.
    virtual bool AttachConnectionToAudioDeviceFileIO(int transactNbr, int connectionId, AudioDirection direction,
                                                     std::string_view fileName) = 0;

    /// The routes in force. False, with `routes` untouched, when there is none.
    virtual bool GetConnectionAudioRouteList(int transactNbr, int connectionId, IClientAudioRouteList& routes) = 0;

    /// Not supported: always false.
    virtual bool IdentifyAudioDevicePort(int devIdx, int devPortIdx, AudioDirection direction, int option) = 0;

    /// Clears the connections whose calls have these connection tokens.
    virtual void OnAudioDeviceDisconnect(std::span<const std::uint64_t> tokens) = 0;

    // Requests to a server

    virtual bool RequestPublicConfList(int connectionId, bool request) = 0;
    virtual bool RequestConferences(int connectionId, bool request) = 0;
    virtual bool RequestContacts(int connectionId) = 0;
    virtual bool RequestContactGroups(int connectionId) = 0;
    virtual bool RequestChannels(int connectionId) = 0;
    virtual bool SelectPartition(int connectionId, int partition) = 0;
    virtual bool SelectRole(int connectionId, int role) = 0;
    virtual bool SetStatus(int connectionId, Presence::clienttype_t clientType, int status, int inputs,
                           int outputs) = 0;
    virtual bool ChangeParticipantRole(int connectionId, int role) = 0;
    virtual bool SetICMode(int connectionId, int mode) = 0;
    virtual bool SendInvite(int connectionId, int command, std::string_view sourceUser, std::uint32_t conferenceId,
                            IVPAddress destination) = 0;
    virtual bool SendChatMsg(int connectionId, std::uint32_t participantId, std::string_view userName,
                             std::string_view message, IVPAddress destination) = 0;

    /// False for a program id of 1 to 0xFFFF, which is no program's.
    virtual bool SendConfConfLink(int connectionId, std::uint32_t conferenceId, std::uint32_t programId,
                                  int ifbDimLevel, bool confRequest) = 0;

    // Conferences

    /// Permission 0 leaves the conference; any other is asked for again after a reconnection.
    virtual bool UpdateConference(int connectionId, std::uint32_t conferenceId, int permission) = 0;
    virtual bool SetConferenceVolume(int connectionId, std::uint32_t conferenceId, std::uint16_t volume,
                                     bool notify) = 0;
    virtual bool SetDimLevel(int connectionId, std::uint32_t conferenceId, std::uint16_t dimLevel) = 0;
    virtual bool MuteConference(int connectionId, std::uint32_t conferenceId) = 0;
    virtual bool UnMuteConference(int connectionId, std::uint32_t conferenceId) = 0;
    virtual bool CallConferenceParticipants(int connectionId, std::uint32_t conferenceId, bool callSet) = 0;
    virtual bool SendEventToConference(int connectionId, std::uint32_t conferenceId, int eventId, bool eventSet) = 0;
    virtual bool RMKConferenceParticipants(int connectionId, std::uint32_t conferenceId) = 0;

    /// The status that the server last reported, or a negative code.
    virtual int GetConferenceStatus(int connectionId, std::uint32_t conferenceId) = 0;

    // Requests to a matrix

    virtual bool MdxUpdatekey(int connectionId, int key, int region, int value) = 0;
    virtual bool MdxProcessingAudio(int connectionId, bool enable) = 0;
    virtual bool MdxDspSilenceDetection(int connectionId, bool enable) = 0;
    virtual bool MdxResetPanelAction(int connectionId) = 0;
    virtual bool DialOutSipMessageReply(int connectionId, bool success, int reason) = 0;
    virtual bool DisconnectSipCallMessageReply(int connectionId, bool success, int reason) = 0;
    virtual bool NotifyIncomingSipCall(int connectionId, std::string_view callerInfo) = 0;
    virtual bool NotifyDisconnectedSipCall(int connectionId, int reason) = 0;
    virtual bool NotifyIncomingSipDialInfo(int connectionId, std::string_view callerInfo) = 0;
    virtual bool NotifyIncomingSipCliInfo(int connectionId, std::string_view callerInfo) = 0;

    // The media of the call that is up. These act at once, and do nothing while there is no call.

    /// True when the connection exists, with or without a call.
    virtual bool PauseMedia(int connectionId, Direction direction) = 0;
    virtual bool ResumeMedia(int connectionId, Direction direction) = 0;
    virtual void SetSilenceDetectParameters(int connectionId, const CallControl::SilenceDetection& parameters) = 0;
    virtual void SetAudioGains(int connectionId, short inputGain, short outputGain) = 0;
    virtual void SetAudioGainOffsets(int connectionId, short inputOffset, short outputOffset) = 0;
    virtual void ResetEchoCancel(int connectionId, int value) = 0;
    virtual void UpdateEchoCancel(int connectionId, const CallControl::EchoCancelUpdate& update) = 0;
    virtual void SetFFTDetectionParameters(int connectionId, bool enable) = 0;

    /// All zero unless the call is in progress.
    virtual IClientConnectionStatistics GetStatistics(int connectionId) = 0;

    /// Mutes the captured audio of every connection.
    virtual void MuteOutgoingAudio(bool mute) = 0;

    // Settings for calls set up from now on. A change is remembered for ReconnectAllConnections.

    virtual void SetMasterUserCredentials(std::string_view userName, std::uint32_t userId) = 0;

    /// True when a setting changed.
    virtual bool SetConnectionParameters(bool isMatrix, const ConnectionParameters& parameters) = 0;
    virtual bool SetAudioProcessingParameters(bool isMatrix, const AudioProcessingParameters& parameters) = 0;
};
