#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "bridge/calls/call_list.h"
#include "bridge/calls/call_statistics.h"
#include "calls/ivp_manager.h"
#include "client/command_interface.h"

class CDataConnection;
class IClientIvpDataEndpoint;
class IvpCommandForwarder;
struct ConnectionProfile;

/// Whether a connection of this type is a key panel, rather than a client with a session.
constexpr bool IsMatrixCall(IClientCommandIF::ConnectionType type) {
    return type == IClientCommandIF::ConnectionType_Meridax || type == IClientCommandIF::ConnectionType_GenericNoAuth;
}

/// The client's IVP manager: places and clears the one call of each task, sends what the task has queued, and owns the
/// data endpoint that handles what arrives.
///
/// RegisterCmdManager() and Initialise() come before the IVP thread starts. What follows them belongs to that thread,
/// unless marked otherwise.
class IClientIvpManager : public IVPManager {
public:
    IClientIvpManager();
    ~IClientIvpManager() override;

    /// From now on the bus's connection events reach the OnEvent() of `commands` as client events.
    void RegisterCmdManager(IClientCommandIF& commands);
    /// Opens the socket on the configured port or the next free one, and sets the 3 ms cycle. `driverManager` may be
    /// null.
    virtual bool Initialise(IVPMediaAudioDriverManager* driverManager);

    /// Sends the call request of a task in TaskStatus_ToDoCallSetup. False, with the task unlisted, when it cannot.
    bool MakeCall(const std::shared_ptr<IClientTask>& task);
    /// False when the task has no call.
    bool HangupCall(IClientTask& task);
    /// Unlists a task whose call is gone, and hands it back to the task loop.
    void ClearTask(IClientTask& task);

    /// Each empties one of the task's queues.
    void RunOtherCallAction(IClientTask& task);
    void RunConferenceAction(IClientTask& task);
    void RunConfConferenceAction(IClientTask& task);

    /// Tells the server that the user is on-line, and with how many audio routes.
    void UpdateOnlineStatus(const IClientTask& task);
    /// Sends the task's display name.
    void SetDisplayName(const IClientTask& task);
    /// Renames the user of a connection: in its task, in the presence model and on the server.
    void UpdateStationDisplayName(int connectionId, const std::string& name);

    void RefreshConnectionStatistics(bool reset);

    // Any thread.
    const CallList& GetCallList() const { return *calls_; }
    CallStatistics& GetCallStatistics() { return callStatistics_; }
    IClientConnectionStatistics GetStatistics(std::uint16_t token) const {
        return callStatistics_.GetStatistics(token);
    }
    std::shared_ptr<CDataConnection> GetDataConnectionWithLock(std::uint16_t token) const;
    virtual std::string GetPlaybackDeviceName(const IVPConnection& connection) const;
    virtual std::string GetRecordDeviceName(const IVPConnection& connection) const;
    /// A dump of the calls, for diagnosis.
    void WriteConnectionsStats(std::ostream& out) const;

    // IVPManager
    ConnectionPtr CreateConnection(IVPProcessorAction& action, IVPConnection::EConnectionType type) override;
    eIVPAnswerCallResponse OnAnswerCall(const ConnectionPtr& connection) override;
    std::optional<ivpcodecs_specific_config_> OnConfigureIncomingCodec(const ConnectionPtr& connection) override;
    void OnConnected(const ConnectionPtr& connection) override;
    void OnDisconnected(const ConnectionPtr& connection) override;
    void OnVoiceDetected(const ConnectionPtr& connection, int value) override;
    void OnSilenceDetected(const ConnectionPtr& connection, int value) override;

protected:
    virtual std::unique_ptr<IClientIvpDataEndpoint> CreateDataEndpoint();

    // Hooks of the call set-up. The defaults take the settings.
    virtual bool InitCallEnvironment() { return true; }
    virtual void ConfigureCodec(const Presence::ParticipantKey& user, std::uint16_t codecFamily,
                                ivpcodecs_specific_config_& config) const;
    virtual std::chrono::milliseconds GetCodecFrameDuration(const Presence::ParticipantKey& user) const;

private:
    /// Nothing, and a line in the log, when no call can be made of the profile and the settings.
    std::optional<sIVPConnectionParam> MakeCallParameters(const ConnectionProfile& profile) const;
    std::string DeviceName(const IVPConnection& connection, std::string ConnectionProfile::*name) const;
    void DeregisterForwarder();

    /// Shared with the forwarder, which the bus may still be running when this object goes.
    const std::shared_ptr<CallList> calls_ = std::make_shared<CallList>();
    CallStatistics callStatistics_;
    std::unique_ptr<IClientIvpDataEndpoint> dataEndpoint_;
    std::shared_ptr<IvpCommandForwarder> forwarder_;
};
