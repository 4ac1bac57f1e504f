#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "calls/connection_param.h"
#include "calls/media_settings.h"
#include "foundation/clock.h"
#include "ivp/call/description.h"
#include "ivp/call/listeners.h"
#include "ivp/frame.h"
#include "presence/types/keys.h"

class IVPAudioProcessorAction;
class IVPDataProcessorAction;
class IVPManager;
class IVPMediaAudioDriver;
class IVPMediaAudioDriverManager;
class IVPProcessorAction;
struct direct_ap_;
struct statistics_;

/// One call, joined to its media and to its data link. Always held by `std::shared_ptr`.
///
/// The manager holds it until it is disconnected. Its call number stays taken for as long as anybody holds it, and it
/// can be read for as long. Any thread, but for what is marked as belonging to the IVP thread.
class IVPConnection : public std::enable_shared_from_this<IVPConnection>, private CallListener {
public:
    using EConnectionType = IVPConnectionType;
    enum class State { Connecting = 0, Connected = 1, Disconnected = 3 };
    enum class Direction { Incoming = 0, Outgoing = 1, Both = 2 };
    /// With a driver of the call's own: the peer hears itself, the local user does, or both do.
    enum class LoopbackState { None = 0, AudioProcessor = 1, Driver = 2, Both = 3 };
    struct Stats {};

    /// Makes a plain connection and adds it to the manager, as the factory of a derived class must do too.
    static std::shared_ptr<IVPConnection> CreateConnection(IVPManager& manager, IVPProcessorAction& action);

    IVPConnection(const IVPConnection&) = delete;
    IVPConnection& operator=(const IVPConnection&) = delete;
    virtual ~IVPConnection();

    /// Has `Hangup` called on the IVP thread.
    virtual bool Disconnect(const std::string& reason);

    // ---- IVP thread ----

    /// Sends the call request. False when the server is unknown or a key is unusable.
    virtual bool Connect(const sIVPConnectionParam& parameters);
    /// Gives the answer that `IVPManager::OnAnswerCall` left pending.
    virtual bool AnsweringCall(eIVPAnswerCallResponse response);
    /// Tells the peer and disconnects before it returns.
    virtual bool Hangup(const std::string& reason);
    /// Hangs up because the data link has lost its peer.
    virtual bool OnNetworkTimeout();

    /// Sends one DATA frame, once. False when it is too long (over 5874 bytes, or 5846 enciphered).
    virtual bool WriteData(std::span<const std::uint8_t> bytes);
    /// Names the receiver of DATA frames, which is not owned; null for none.
    void SetDataProcessor(IVPDataProcessorAction* processor) { dataProcessor_ = processor; }
    IVPDataProcessorAction* GetDataProcessor() const { return dataProcessor_; }

    virtual void OnConnected();
    virtual void OnDisconnected();
    virtual void OnReceivedData(const ivp_frame_& frame);
    virtual void OnReceivedAudio(FramePtr frame);
    /// The local user has begun or ceased to talk; `value` is 1.
    virtual void OnVoiceDetected(int value);
    virtual void OnSilenceDetected(int value);
    virtual void OnOpeningAudioDriver(IVPMediaAudioDriver& /*driver*/) {}

    // ---- Audio threads. Negative until the call is connected; otherwise the media processor's result. ----

    /// Makes `frame` a block of `bytes` of the mix, at 48 kHz.
    virtual int ReadMedia(ivp_frame_& frame, std::size_t bytes);
    /// Takes one captured block at 48 kHz.
    virtual int WriteMedia(FramePtr frame);

    // ---- Media controls. They do nothing, or give false, until the call is connected. ----

    virtual bool PauseMedia(Direction direction);
    virtual bool ResumeMedia(Direction direction);

    // In dB.
    virtual void SetInputGain(std::int16_t gain);
    virtual void SetInputGainOffset(std::int16_t gainOffset);
    virtual void SetOutputGain(std::int16_t gain);
    virtual void SetOutputGainOffset(std::int16_t gainOffset);

    /// 10000 is unity; a negative volume forgets the setting.
    virtual void SetVolumeForIncomingUser(const Presence::ParticipantKey& user,
                                          const Presence::ConferenceKey& conference, std::int16_t volume);

    /// The period and the dead bands are in ms.
    void SetSilenceDetectParameters(unsigned threshold, unsigned adaptivePeriod, unsigned signalDeadband,
                                    unsigned silenceDeadband, bool enable, bool suppress, bool codecSuppress);

    // Passed to a driver of the call's own; under a driver manager they do nothing.
    virtual void ResetEchoCancel(int mode);
    virtual void UpdateEchoCancel(bool, bool, int, int, int, int, int, int);
    virtual void SetFFTDetectionParameters(bool enable);

    virtual bool SetLoopback(LoopbackState state);
    virtual LoopbackState GetLoopbackState() const { return loopback_; }

    virtual bool RetrieveMediaStatistics(statistics_& statistics, bool reset);
    virtual bool ReadStatistics(Stats& /*stats*/, bool /*reset*/) { return true; }

    // ---- What the call is ----

    virtual State GetState() const { return state_; }
    SteadyClock::time_point GetCreationTime() const { return creationTime_; }

    /// That of the parameters; `Ivr` on an incoming call.
    EConnectionType GetConnectionType() const { return connectionType_; }
    void SetConnectionType(EConnectionType type) { connectionType_ = type; }

    /// Names the call's group of settings.
    virtual void SetConfigKey(const std::string& key);
    std::string GetConfigKey() const;

    /// 0 until the peer has been heard from.
    ConnectionToken GetToken() const;
    std::uint16_t GetLocalCallNumber() const;
    std::uint16_t GetRemoteCallNumber() const;

    std::uint32_t GetUserId() const;
    std::string GetUsername() const;
    std::string GetDisplayname() const;
    std::string GetCallingName() const;
    std::string GetCalledNumber() const;

    // Of an outgoing call to a dotted address; otherwise zeros.
    std::string GetRemoteIPAddr() const;
    std::uint32_t GetNRemoteIPAddr() const;  ///< In network byte order.
    std::uint16_t GetRemoteIPPort() const;

    std::uint8_t GetNetworkQuality() const;
    std::uint8_t GetProtectionLevel() const;
    std::uint16_t GetCodecFamily() const;
    std::uint16_t GetSamplingRate() const;
    std::uint16_t GetFramesPerPacket() const;
    std::uint16_t GetFrameTime() const;
    std::uint16_t GetFrameSize() const;
    /// Those of the parameters; on an incoming call, those that the manager has given it.
    std::optional<ivpcodecs_codec_config_> GetCodecConfig() const;
    void SetCodecConfig(std::optional<ivpcodecs_codec_config_> config);

    bool IsEncrypted() const;
    std::string GetEncryptKey() const;

    /// A `CallEndReason`.
    int GetCallEndReason() const;
    std::string GetCallEndReasonString() const;

    const std::shared_ptr<ivp_processor_>& GetProcessor() const { return processor_; }
    /// Null until the call is connected; then it lasts as long as the connection.
    direct_ap_* GetMediaProcessor() const;
    IVPManager& GetManager() const { return manager_; }
    virtual IVPMediaAudioDriverManager* GetAudioDriverManager() const;

    void WriteState(std::ostream& out) const;

protected:
    IVPConnection(IVPManager& manager, IVPProcessorAction& action);

    // The steps of `OnConnected`, on the IVP thread.

    /// Creates the audio side and sets `mediaSettings` to the defaults; an override may then change them.
    virtual bool Initialize();
    virtual std::shared_ptr<IVPAudioProcessorAction> CreateAudioProcessorAction(bool ownDriver);
    virtual void ConfigureMediaProcessing();
    virtual void CreateConfigAudioProcessing(std::chrono::milliseconds frameDuration, std::uint32_t captureRate,
                                             std::uint32_t playbackRate, std::uint32_t networkRate);

    /// What `SetVolumeForIncomingUser` does, with a priority. Any thread.
    void ApplyVolume(const Presence::ParticipantKey& user, const Presence::ConferenceKey& conference,
                     std::int16_t volume, int priority);

    MediaSettings mediaSettings;

private:
    friend class IVPManager;

    void OnCallEstablished() override;
    void OnCallCleared() override;
    void OnCallData(const ivp_frame_& frame) override;
    void OnCallAudio(FramePtr frame) override;

    /// Enters the disconnected state without telling the manager. False when it was in that state already.
    bool Detach();
    void LogMediaConfiguration(std::chrono::milliseconds frameDuration) const;
    IVPMediaAudioDriver* OwnDriver() const;

    IVPManager& manager_;
    const std::shared_ptr<ivp_processor_> processor_;
    const SteadyClock::time_point creationTime_ = SteadyClock::now();
    std::atomic<State> state_{State::Connecting};
    std::atomic<LoopbackState> loopback_{LoopbackState::None};
    std::atomic<EConnectionType> connectionType_{EConnectionType::Ivr};
    std::atomic<IVPDataProcessorAction*> dataProcessor_{nullptr};
    bool forceP2PAudio_ = false;

    std::shared_ptr<IVPAudioProcessorAction> audioAction_;
    /// The same, for other threads: set once the action has its media processor.
    std::atomic<IVPAudioProcessorAction*> audio_{nullptr};

    mutable std::mutex mutex_;  ///< Guards the two below.
    std::string configKey_;
    std::optional<ivpcodecs_codec_config_> codecConfig_;
};

std::ostream& operator<<(std::ostream& out, const IVPConnection& connection);
