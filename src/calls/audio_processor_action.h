#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "calls/ivp_connection.h"
#include "foundation/scheduling/action.h"
#include "media/media_config.h"
#include "media/media_sink.h"

class AudioRegistry;

/// The audio side of one connected call: it has the media processor, and is that processor's way back to the call.
///
/// Under a driver manager, the device threads move the audio, and the action sleeps but for passing on voice notices
/// and for outliving its connection until those threads have let go. With a driver of its own it moves one block each
/// way in every cycle.
///
/// `Init`, `OnDisconnected` and `Run` belong to the IVP thread. The rest is for any thread, after `Init`.
class IVPAudioProcessorAction : public FCAction, private MediaSink {
public:
    using Direction = IVPConnection::Direction;

    IVPAudioProcessorAction(const std::shared_ptr<IVPConnection>& connection, bool ownDriver, std::string name);
    ~IVPAudioProcessorAction() override;

    /// Creates the media processor, gives it to a driver or the driver manager, and registers the action.
    virtual void Init();
    /// Closes a driver of its own.
    void OnDisconnected();
    /// The connection is going.
    virtual void InitiateDestruction();

    bool Run() override;

    // Always true.
    virtual bool PauseAudioProcessor(Direction direction);
    virtual bool ResumeAudioProcessor(Direction direction);

    virtual void SetSilenceDetectParameters(const SilenceConfig& config);
    virtual void SetInputGain(std::int16_t gain);
    virtual void SetInputGainOffset(std::int16_t gainOffset);
    virtual void SetOutputGain(std::int16_t gain);
    virtual void SetOutputGainOffset(std::int16_t gainOffset);
    void WriteAudioState(std::ostream& out) const;

    /// Makes `frame` a block of `bytes` of the mix, and returns the media processor's result.
    int ReadMix(ivp_frame_& frame, std::size_t bytes);

    direct_ap_& MediaProcessor() const { return *mediaProcessor_; }
    /// Null under a driver manager.
    IVPMediaAudioDriver* Driver() const { return driver_.get(); }

protected:
    virtual std::unique_ptr<IVPMediaAudioDriver> CreateAudioDriver();

    /// From the driver to the network, and back.
    virtual void ProcessOutgoingAudio();
    virtual void ProcessIncomingAudio();
    /// From the driver to the driver, and from the network to the network.
    virtual void LoopBackDriver();
    virtual void LoopBackAudioProcessor();

private:
    void TransmitMedia(FramePtr frame) override;
    void OnVoiceDetected() override { PostNotice(true); }
    void OnSilenceDetected() override { PostNotice(false); }
    int ProcessorType() const override;
    int FrameTime() const override { return frameTime_; }

    void PostNotice(bool voice);
    void DeliverNotices(IVPConnection& connection);
    void MoveAudio(IVPConnection::LoopbackState loopback);
    FramePtr MixForDriver();

    const std::weak_ptr<IVPConnection> connection_;
    const std::shared_ptr<ivp_processor_> call_;
    const ConnectionToken token_;
    const int frameTime_;
    const bool ownDriver_;

    std::shared_ptr<direct_ap_> mediaProcessor_;
    std::unique_ptr<IVPMediaAudioDriver> driver_;
    std::shared_ptr<AudioRegistry> registry_;
    std::atomic<bool> released_{false};

    /// Voice (1) and silence (0) notices on their way from the capture thread: the bits below the highest set one,
    /// oldest first.
    std::atomic<std::uint64_t> notices_{1};
};
