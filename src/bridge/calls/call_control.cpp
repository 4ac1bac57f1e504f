/*
 * Adapts a shared IVP connection to the CallControl interface. The factory wraps the call in an
 * adapter that keeps it alive, and the adapter forwards each command directly, converting
 * directions and parameter bundles to the form the call takes. It has no state besides the call.
 */
#include "bridge/calls/call_control.h"

#include <utility>

#include "calls/ivp_connection.h"

namespace {

class IvpCallControl final : public CallControl {
public:
    explicit IvpCallControl(std::shared_ptr<IVPConnection> call) : call_(std::move(call)) {}

    std::chrono::milliseconds GetAge() const override {
        // The cast cuts off fractions: 1999 microseconds count as 1 ms.
        return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - call_->GetCreationTime());
    }

    void PauseMedia(Direction direction) override {
        // Converts by number, so both Direction enums must give equal values to equal meanings.
        call_->PauseMedia(static_cast<IVPConnection::Direction>(direction));
    }
    void ResumeMedia(Direction direction) override {
        call_->ResumeMedia(static_cast<IVPConnection::Direction>(direction));
    }

    void SetSilenceDetectParameters(const SilenceDetection& p) override {
        call_->SetSilenceDetectParameters(p.threshold, p.adaptivePeriod, p.signalLevelInDb, p.silenceLevelInDb,
                                          p.detection, p.suppression, p.codecSuppression);
    }

    void SetInputGain(short gain) override { call_->SetInputGain(gain); }
    void SetOutputGain(short gain) override { call_->SetOutputGain(gain); }
    void SetInputGainOffset(short offset) override { call_->SetInputGainOffset(offset); }
    void SetOutputGainOffset(short offset) override { call_->SetOutputGainOffset(offset); }

    void ResetEchoCancel(int value) override { call_->ResetEchoCancel(value); }
    void UpdateEchoCancel(const EchoCancelUpdate& update) override {
        const auto& v = update.values;
        // Arguments go by position, the two switches and then the six values, so the order within
        // `update` is part of the contract.
        call_->UpdateEchoCancel(update.switches[0], update.switches[1], v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    void SetFFTDetectionParameters(bool enable) override { call_->SetFFTDetectionParameters(enable); }

private:
    const std::shared_ptr<IVPConnection> call_;
};

}  // namespace

// The call must not be null, as the adapter's methods use it unchecked.
std::shared_ptr<CallControl> MakeCallControl(std::shared_ptr<IVPConnection> call) {
    return std::make_shared<IvpCallControl>(std::move(call));
}
