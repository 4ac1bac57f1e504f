/// The devices of the client core's inventory. Plain values.
#pragma once

#include <string>
#include <vector>

class PortAudioDevice {
public:
    virtual ~PortAudioDevice() = default;

    virtual void ClearValues() = 0;
    virtual bool IsValid() const = 0;

    virtual int GetDeviceId() const = 0;
    virtual std::string GetHostApiName() const = 0;
    virtual std::string GetDeviceName() const = 0;
    virtual int GetMaxNbrInputs() const = 0;
    virtual int GetMaxNbrOutputs() const = 0;
    /// In Hz.
    virtual long GetDefaultSamplingRate() const = 0;

    /// Only the file, SIP and DSP drivers keep a flag for each port; under any other, every port reads as set.
    virtual void SetPortStatus(int port, bool input, bool value) = 0;
    virtual bool GetPortStatus(int port, bool input) const = 0;
};

class PortAudioInternalDevice final : public PortAudioDevice {
public:
    /// Also clears every port flag.
    void SetValues(int id, std::string hostApiName, std::string deviceName, int maxInputs, int maxOutputs, long rate);
    void SetDeviceId(int id) { id_ = id; }
    int GetPortAudioIndex() const { return id_; }

    void ClearValues() override { *this = {}; }
    bool IsValid() const override;

    int GetDeviceId() const override { return id_; }
    std::string GetHostApiName() const override { return hostApiName_; }
    std::string GetDeviceName() const override { return deviceName_; }
    int GetMaxNbrInputs() const override { return static_cast<int>(inputPorts_.size()); }
    int GetMaxNbrOutputs() const override { return static_cast<int>(outputPorts_.size()); }
    long GetDefaultSamplingRate() const override { return rate_; }

    void SetPortStatus(int port, bool input, bool value) override;
    bool GetPortStatus(int port, bool input) const override;

private:
    int id_ = -1;
    std::string hostApiName_;
    std::string deviceName_;
    long rate_ = 0;
    std::vector<bool> inputPorts_;
    std::vector<bool> outputPorts_;
};

/// An input and an output device used as one. It does not own them.
class PortAudioDuplexDevice final : public PortAudioDevice {
public:
    /// A missing half is taken by the other.
    void SetDuplexCombination(PortAudioInternalDevice* input, PortAudioInternalDevice* output) {
        input_ = input ? input : output;
        output_ = output ? output : input;
    }

    void ClearValues() override { input_ = output_ = nullptr; }
    bool IsValid() const override { return input_ && input_->IsValid() && output_->IsValid(); }

    int GetDeviceId() const override { return -1; }
    std::string GetHostApiName() const override { return input_ ? input_->GetHostApiName() : ""; }
    std::string GetDeviceName() const override { return input_ ? input_->GetDeviceName() : ""; }
    int GetMaxNbrInputs() const override { return input_ ? input_->GetMaxNbrInputs() : 0; }
    int GetMaxNbrOutputs() const override { return output_ ? output_->GetMaxNbrOutputs() : 0; }
    long GetDefaultSamplingRate() const override { return input_ ? input_->GetDefaultSamplingRate() : 0; }

    void SetPortStatus(int port, bool input, bool value) override {
        if (input_) (input ? input_ : output_)->SetPortStatus(port, input, value);
    }
    bool GetPortStatus(int port, bool input) const override {
        return input_ && (input ? input_ : output_)->GetPortStatus(port, input);
    }

private:
    // Both are set, or neither.
    PortAudioInternalDevice* input_ = nullptr;
    PortAudioInternalDevice* output_ = nullptr;
};
