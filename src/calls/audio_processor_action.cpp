/*
 * Connects a call's media processor with the audio devices and hands voice and silence notices on
 * to the connection. Init creates the processor and gives it either to a driver of its own or to
 * the registry. After that each Run delivers the waiting notices, moves audio if there is an open
 * driver, and pushes the registry on. Other threads reach Run through two atomics, the notice word
 * and the release flag, and wake it after writing them. Once released, the action lasts until the
 * registry has settled its token.
 */
#include "calls/audio_processor_action.h"

#include <algorithm>
#include <bit>

#include "calls/audio_registry.h"
#include "calls/ivp_manager.h"
#include "foundation/log.h"
#include "ivp/call/processor.h"
#include "ivp/call/routing.h"
#include "media/driver/audio_driver.h"
#include "media/media_processor.h"

namespace {

constexpr char kModule[] = "General";
/// After the timers and before the receiver.
constexpr int kOrder = 4;
// The empty word is 1 because its highest set bit is a marker and no notice. One silence is then
// binary 10 and two are 100, which zeros alone could not tell apart.
constexpr std::uint64_t kNoNotices = 1;

// Both contains either part, so pausing or resuming with Both acts on incoming and outgoing audio
// in turn.
bool Includes(IVPConnection::Direction direction, IVPConnection::Direction part) {
    return direction == part || direction == IVPConnection::Direction::Both;
}

}  // namespace

// The connection is held weakly, so the action does not keep it alive. The call's processor, the
// token and the frame time are taken over here, so they can be used after the connection has gone.
IVPAudioProcessorAction::IVPAudioProcessorAction(const std::shared_ptr<IVPConnection>& connection, bool ownDriver,
                                                 std::string name)
    : FCAction(std::move(name), Priority::High, kOrder),
      connection_(connection),
      call_(connection->GetProcessor()),
      token_(connection->GetToken()),
      frameTime_(connection->GetFrameTime()),
      ownDriver_(ownDriver) {}

IVPAudioProcessorAction::~IVPAudioProcessorAction() {
    // The driver works with a plain pointer to the media processor, so it is closed while that
    // still exists.
    OnDisconnected();
    // The registry may keep the media processor for longer.
    if (mediaProcessor_) ivpmedia_set_processor(*mediaProcessor_, nullptr);
    FC_LOG(16, kModule, "Audio Processor DTOR callToken: " << token_);
}

void IVPAudioProcessorAction::Init() {
    const auto connection = connection_.lock();
    if (!connection) return;
    FC_LOG(16, kModule, "Audio Processor Initializing callToken: " << token_);
    mediaProcessor_ = ivpmedia_direct_ap_create(connection->GetConnectionType() == IVPConnectionType::Matrix);
    // Set before a driver or the registry receives the processor, so its callbacks have a target
    // from the first block on.
    ivpmedia_set_processor(*mediaProcessor_, this);

    // True in the cases where Run also keeps itself enabled: with a driver of its own, or while
    // the registry is unsettled.
    bool busy = ownDriver_;
    if (ownDriver_) {
        driver_ = CreateAudioDriver();
        driver_->SetMediaProcessor(mediaProcessor_.get());
        connection->OnOpeningAudioDriver(*driver_);
        driver_->Open(false);
    } else if (connection->GetManager().audioRegistry_) {
        registry_ = connection->GetManager().audioRegistry_;
        registry_->Add(token_, mediaProcessor_);
        // False means that an older call with the same token is still leaving; Run then has to try
        // again.
        busy = !registry_->Settle(token_);
    }
    Register(busy);
}

void IVPAudioProcessorAction::OnDisconnected() {
    // A repeated call finds the driver closed and does nothing, which the destructor relies on.
    if (!driver_ || !driver_->IsOpen()) return;
    FC_LOG(16, kModule, "Audio Processor OnDisconnected callToken: " << token_);
    driver_->Close();
}

void IVPAudioProcessorAction::InitiateDestruction() {
    if (!registry_) {
        Destroy();
        return;
    }
    FC_LOG(16, kModule, "Audio Processor InitiateDestruction callToken: " << token_);
    // Has to come before the flag. If Run saw the flag first, it could find the token settled and
    // end while the processor was still registered.
    registry_->Remove(*mediaProcessor_);
    released_ = true;
    SetDisabled(false);
}

bool IVPAudioProcessorAction::Run() {
    // Before the work, so that a wake-up during it is not lost.
    SetDisabled(!ownDriver_);
    // Read before Settle. A release that arrives later in this pass is left to the next one, which
    // its wake-up brings about; read afterwards, the flag could end the action with the
    // deregistration half done.
    const bool released = released_;
    // The connection may already be gone while the registry is still letting go; then only the
    // registry part below is done.
    if (const auto connection = connection_.lock()) {
        DeliverNotices(*connection);
        if (driver_ && driver_->IsOpen()) MoveAudio(connection->GetLoopbackState());
    }
    if (registry_ && !registry_->Settle(token_)) {
        // Nothing here wakes the action when the driver manager lets go, so it stays enabled and
        // asks again in the next cycle.
        SetDisabled(false);
        return true;
    }
    if (released) FC_LOG(4, kModule, "IVPAudio Audio Processor RUN Terminating callToken: " << std::hex << token_);
    return !released;
}

bool IVPAudioProcessorAction::PauseAudioProcessor(Direction direction) {
    if (Includes(direction, Direction::Incoming)) ivpmedia_pause_incoming_audio_processing(*mediaProcessor_);
    if (Includes(direction, Direction::Outgoing)) ivpmedia_pause_outgoing_audio_processing(*mediaProcessor_);
    return true;
}

bool IVPAudioProcessorAction::ResumeAudioProcessor(Direction direction) {
    if (Includes(direction, Direction::Incoming)) ivpmedia_resume_incoming_audio_processing(*mediaProcessor_);
    if (Includes(direction, Direction::Outgoing)) ivpmedia_resume_outgoing_audio_processing(*mediaProcessor_);
    return true;
}

void IVPAudioProcessorAction::SetSilenceDetectParameters(const SilenceConfig& config) {
    ivpmedia_config_silence_suppression(*mediaProcessor_, config);
}

void IVPAudioProcessorAction::SetInputGain(std::int16_t gain) {
    ivpmedia_set_input_gain(*mediaProcessor_, gain);
}

void IVPAudioProcessorAction::SetInputGainOffset(std::int16_t gainOffset) {
    ivpmedia_set_input_gain_offset(*mediaProcessor_, gainOffset);
}

void IVPAudioProcessorAction::SetOutputGain(std::int16_t gain) {
    ivpmedia_set_output_gain(*mediaProcessor_, gain);
}

void IVPAudioProcessorAction::SetOutputGainOffset(std::int16_t gainOffset) {
    ivpmedia_set_output_gain_offset(*mediaProcessor_, gainOffset);
}

void IVPAudioProcessorAction::WriteAudioState(std::ostream& out) const {
    ivpmedia_write_audio_state(*mediaProcessor_, out);
}

int IVPAudioProcessorAction::ReadMix(ivp_frame_& frame, std::size_t bytes) {
    // A size beyond the frame's space is refused with -1 before the frame is changed.
    if (bytes > frame.MediaSpace().size()) return -1;
    frame.SetMediaSize(bytes);
    return ivpmedia_read_mixed_audio_data(*mediaProcessor_, frame.Samples());
}

// Called from Init and not from the constructor, where an override in a derived class would not
// yet take effect.
std::unique_ptr<IVPMediaAudioDriver> IVPAudioProcessorAction::CreateAudioDriver() {
    return std::make_unique<IVPMediaAudioDriver>();
}

void IVPAudioProcessorAction::ProcessOutgoingAudio() {
    auto block = driver_->Read();
    if (!block) {
        FC_LOG(8, kModule, "Failed to read audio buffer");
    } else if (const int result = ivpmedia_process_outgoing_audiodata(*mediaProcessor_, std::move(block)); result < 0) {
        FC_LOG(2, kModule, "Failed to send audio buffer, err=" << result);
    }
}

void IVPAudioProcessorAction::ProcessIncomingAudio() {
    auto block = MixForDriver();
    if (!block) {
        FC_LOG(2, kModule, "Failed to get audio data");
    } else if (!driver_->Write(std::move(block))) {
        FC_LOG(2, kModule, "Failed to write audio data");
    }
}

// The block goes straight back to the device and never passes through the media processor.
void IVPAudioProcessorAction::LoopBackDriver() {
    auto block = driver_->Read();
    if (!block) {
        FC_LOG(2, kModule, "LoopBackDriver: Failed to read audio buffer");
    } else if (!driver_->Write(std::move(block))) {
        FC_LOG(2, kModule, "LoopBackDriver: Failed to write audio data");
    }
}

// The mix meant for the device is fed back in as if it had been captured.
void IVPAudioProcessorAction::LoopBackAudioProcessor() {
    auto block = MixForDriver();
    if (!block) {
        FC_LOG(2, kModule, "LoopBackAudioProcessor: Failed to get audio data");
    } else if (ivpmedia_process_outgoing_audiodata(*mediaProcessor_, std::move(block)) < 0) {
        FC_LOG(2, kModule, "LoopBackAudioProcessor: Failed to send audio buffer");
    }
}

void IVPAudioProcessorAction::TransmitMedia(FramePtr frame) {
    ivp_processor_transmit_media(*call_, std::move(frame));
}

int IVPAudioProcessorAction::ProcessorType() const {
    return static_cast<int>(call_->proc_type.load());
}

void IVPAudioProcessorAction::PostNotice(bool voice) {
    auto notices = notices_.load();
    // When the word is full, the newest notice gives way: the last one delivered is still the true one.
    const auto appended = [voice](std::uint64_t bits) {
        // The new notice enters at the low end: 1 becomes 11 after voice, then 110 after silence.
        // With the marker in the top bit, 63 notices are waiting; the right shift drops the newest
        // and makes room for this one.
        return (std::countl_zero(bits) == 0 ? bits >> 1 : bits) << 1 | (voice ? 1 : 0);
    };
    // A failed exchange reloads the word, so the notice is appended again to what another thread
    // has just stored.
    while (!notices_.compare_exchange_weak(notices, appended(notices))) {
    }
    SetDisabled(false);
}

void IVPAudioProcessorAction::DeliverNotices(IVPConnection& connection) {
    // Taking the notices and resetting the word is one step, so a notice posted meanwhile lands in
    // the new word.
    const auto notices = notices_.exchange(kNoNotices);
    // Starts just below the marker and moves down. For 110 the marker is 100, so voice is
    // delivered first and silence second; for 1 the loop does not run.
    for (auto bit = std::bit_floor(notices) >> 1; bit != 0; bit >>= 1) {
        // Checked before each notice, since a handler may change the state. The remaining notices
        // are then dropped.
        if (connection.GetState() != IVPConnection::State::Connected) return;
        if ((notices & bit) != 0) {
            connection.OnVoiceDetected(1);
        } else {
            connection.OnSilenceDetected(1);
        }
    }
}

void IVPAudioProcessorAction::MoveAudio(IVPConnection::LoopbackState loopback) {
    using Loopback = IVPConnection::LoopbackState;
    const bool loopDriver = loopback == Loopback::Driver || loopback == Loopback::Both;
    const bool loopNetwork = loopback == Loopback::AudioProcessor || loopback == Loopback::Both;
    if (loopDriver) LoopBackDriver();
    if (loopNetwork) LoopBackAudioProcessor();
    // Either loop replaces both normal paths for this cycle.
    if (loopDriver || loopNetwork) return;
    if (driver_->CanProcessIncoming()) ProcessIncomingAudio();
    if (driver_->CanProcessOutgoing()) ProcessOutgoingAudio();
}

FramePtr IVPAudioProcessorAction::MixForDriver() {
    auto block = new_ivp_frame();
    const int bytes = driver_->GetWriteFrameSize();
    // A negative frame size is passed on as the failure it is, since the cast would make it a huge
    // length.
    const int mixed = bytes < 0 ? bytes : ReadMix(*block, static_cast<std::size_t>(bytes));
    if (mixed < 0) return nullptr;
    // Empty when nobody talks.
    block->SetMediaSize(static_cast<std::size_t>(std::min(mixed, bytes)));
    return block;
}
