/*
 * Gives the audio library a sound system without hardware, whose callbacks run when a test calls
 * Exchange or Run. Opening a stream stores its parameters and listener in the card, starting it
 * lets callbacks through, and destroying it clears both states. One mutex guards this state and is
 * held while the listener is called, so a listener must not call back into the card or its stream.
 */
#include "audio/support/fake_sound_card.h"

#include <algorithm>

class FakeSoundCard::FakeStream final : public SoundStream {
public:
    FakeStream(FakeSoundCard& card, const SoundStreamParams& params, SoundStreamListener& listener) : card_{card} {
        const std::lock_guard lock{card_.mutex_};
        card_.params_ = params;
        card_.listener_ = &listener;
    }

    ~FakeStream() override {
        const std::lock_guard lock{card_.mutex_};
        // The listener pointer stays behind, but Exchange asks for a running stream and Fail for
        // parameters before they use it.
        card_.params_.reset();
        card_.running_ = false;
    }

    bool Start() override { return SetRunning(true); }
    void Stop() override { SetRunning(false); }

private:
    bool SetRunning(bool running) {
        const std::lock_guard lock{card_.mutex_};
        return card_.running_ = running;
    }

    FakeSoundCard& card_;
};

class FakeSoundCard::FakeSystem final : public SoundSystem {
public:
    explicit FakeSystem(FakeSoundCard& card) : card_{card} {}

    std::vector<SoundDevice> Devices() override { return card_.devices; }

    std::unique_ptr<SoundStream> Open(const SoundStreamParams& params, SoundStreamListener& listener) override {
        return card_.refuseToOpen ? nullptr : std::make_unique<FakeStream>(card_, params, listener);
    }

private:
    FakeSoundCard& card_;
};

std::unique_ptr<SoundSystem> FakeSoundCard::System() {
    return std::make_unique<FakeSystem>(*this);
}

bool FakeSoundCard::Exchange(std::span<const std::int16_t> captured, std::span<std::int16_t> played) {
    const std::lock_guard lock{mutex_};
    if (!running_) return false;
    // A direction that was not opened gets an empty span.
    listener_->OnAudio(params_->capture ? captured : captured.first(0), params_->playback ? played : played.first(0));
    return true;
}

std::vector<std::int16_t> FakeSoundCard::Run(std::span<const std::int16_t> captured, std::size_t callbackSamples) {
    // Not silence, so that what the stream leaves untouched shows.
    std::vector<std::int16_t> played(captured.size(), 0x5555);
    // The last callback may be shorter: 1000 samples at 441 make 441, 441 and 118. A callback size
    // of 0 would never end.
    for (std::size_t start = 0; start < captured.size(); start += callbackSamples) {
        const std::size_t count = std::min(callbackSamples, captured.size() - start);
        Exchange(captured.subspan(start, count), std::span{played}.subspan(start, count));
    }
    return played;
}

void FakeSoundCard::Fail() {
    const std::lock_guard lock{mutex_};
    // Cleared first, so that no callback follows the error; the parameters stay until the stream
    // is destroyed.
    running_ = false;
    if (params_) listener_->OnError();
}

std::optional<SoundStreamParams> FakeSoundCard::OpenStream() const {
    const std::lock_guard lock{mutex_};
    return params_;
}

bool FakeSoundCard::IsRunning() const {
    const std::lock_guard lock{mutex_};
    return running_;
}
