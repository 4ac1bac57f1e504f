/*
 * Turns device calls of varying length into fixed blocks for the client. One position runs through
 * a playback and a capture frame: playback blocks are fetched as the position reaches them, and
 * captured blocks are handed on together once their frame is full. With echo cancelling in both
 * directions, the canceller sees each whole playback frame and cleans each captured one.
 */
#include "audio/device/sound_port.h"

#include <algorithm>

namespace {

constexpr std::size_t kEchoCancelledBlockSamples = 160;

}  // namespace

SoundPort::SoundPort(SoundSystem& system, const SoundStreamParams& params, std::size_t frameSamples, bool cancelEcho,
                     SoundPortClient& client)
    : client_{client}, blockSamples_{frameSamples} {
    if (cancelEcho) {
        frameSamples = EchoCanceller::FrameSamples(params.sampleRate);
        // At 48000 Hz a frame of 480 goes in three blocks of 160; at 44100 Hz its 441 samples stay
        // one block.
        blockSamples_ = frameSamples % kEchoCancelledBlockSamples == 0 ? kEchoCancelledBlockSamples : frameSamples;
        if (params.capture && params.playback) echoCanceller_.emplace(params.sampleRate);
    }
    playbackFrame_.resize(frameSamples);
    captureFrame_.resize(frameSamples);
    // Opened once the frames have their size, since the callbacks index into them.
    stream_ = system.Open(params, *this);
    if (!stream_) OnError();
}

// The stream goes first, while all that its callbacks use still exists.
SoundPort::~SoundPort() {
    Disconnect();
    stream_.reset();
}

void SoundPort::Connect() {
    if (connected_ || !stream_) return;
    connected_ = true;
    position_ = 0;
    if (!stream_->Start()) OnError();
}

void SoundPort::Disconnect() {
    if (connected_) stream_->Stop();
    connected_ = false;
}

void SoundPort::OnAudio(std::span<const std::int16_t> captured, std::span<std::int16_t> toPlay) {
    const std::size_t total = std::max(captured.size(), toPlay.size());
    // No step crosses a block's end. With blocks of 160 and frames of 480, a call of 400 samples
    // at position 100 goes as 60, 160, 160 and 20, and the captured frame is delivered after the
    // third.
    for (std::size_t done = 0; done < total;) {
        const std::size_t blockEnd = (position_ / blockSamples_ + 1) * blockSamples_;
        const std::size_t count = std::min(total - done, blockEnd - position_);
        if (!toPlay.empty()) {
            if (position_ % blockSamples_ == 0) FetchPlaybackBlock();
            std::copy_n(playbackFrame_.data() + position_, count, toPlay.data() + done);
        }
        if (!captured.empty()) std::copy_n(captured.data() + done, count, captureFrame_.data() + position_);
        done += count;
        position_ = (position_ + count) % captureFrame_.size();
        if (position_ == 0 && !captured.empty()) DeliverCapturedFrame();
    }
}

void SoundPort::OnError() {
    if (!failed_.exchange(true)) client_.OnDeviceError();
}

void SoundPort::FetchPlaybackBlock() {
    const auto block = std::span{playbackFrame_}.subspan(position_, blockSamples_);
    std::fill(block.begin(), block.end(), 0);
    client_.FillPlaybackBlock(block);
    if (echoCanceller_ && position_ + blockSamples_ == playbackFrame_.size())
        echoCanceller_->OnPlayback(playbackFrame_);
}

void SoundPort::DeliverCapturedFrame() {
    if (echoCanceller_) echoCanceller_->CleanCapture(captureFrame_);
    for (std::size_t start = 0; start < captureFrame_.size(); start += blockSamples_) {
        client_.TakeCapturedBlock(std::span{captureFrame_}.subspan(start, blockSamples_));
    }
}
