/*
 * Moves audio blocks between callers and the device hooks of a derived driver. Unthreaded, a call
 * goes straight to the hook; threaded, one loop fills the read queue and drains the write queue,
 * each under its own mutex, and closes the devices when it ends. The flag `open_` keeps that loop
 * running, and clearing it also releases waiting readers.
 */
#include "media/driver/audio_driver.h"

#include <pthread.h>
#include <unistd.h>

#include <ios>
#include <utility>

#include "foundation/log.h"

namespace {

// 48 samples of 2 bytes, one channel: a block of 960 bytes lasts 10 ms.
constexpr int kBytesPerMsAt48kHz = 96;

int FrameDuration(int frameSize) {
    return frameSize < 0 ? -1 : frameSize / kBytesPerMsAt48kHz;
}

/// False when the oldest frame had to make room.
bool Enqueue(std::mutex& mutex, ivp_frame_list_& queue, FramePtr frame) {
    const std::lock_guard lock{mutex};
    const bool fits = queue.count() < IVPMediaAudioDriver::kQueueLimit;
    if (!fits) queue.remove_frame_at(0);
    queue.append_frame(std::move(frame));
    return fits;
}

}  // namespace

// The derived part is already gone here, so a loop still running would reach this class's empty
// hooks instead of the device's.
IVPMediaAudioDriver::~IVPMediaAudioDriver() {
    StopThread();
}

bool IVPMediaAudioDriver::Open(bool threaded) {
    if (open_) {
        FC_LOG(4, "Collections", "IVPMediaAudioDriver service already started");
        return false;
    }
    if (!OnOpenAudioPlayback()) return false;
    if (!OnOpenAudioCapture()) {
        OnCloseAudioPlayback();
        return false;
    }
    // Both flags must be set before the thread starts, as its loop ends at once when `open_` is
    // false.
    threaded_ = threaded;
    open_ = true;
    if (!threaded || thread_.New([this] { audioDriverThread(); })) return true;

    FC_LOG(2, "Collections", "Failed to create audio driver thread");
    OnCloseAudioCapture();
    OnCloseAudioPlayback();
    StopThread();
    return false;
}

bool IVPMediaAudioDriver::Close() {
    mediaProcessor_ = nullptr;
    // Read before `StopThread` clears `open_`. A threaded driver's loop closes the devices itself,
    // so closing them here would do it twice.
    const bool closeDevicesHere = open_ && !threaded_;
    StopThread();
    if (closeDevicesHere) {
        OnCloseAudioPlayback();
        OnCloseAudioCapture();
    }
    return true;
}

FramePtr IVPMediaAudioDriver::Read() {
    if (!threaded_) return InternalRead();
    std::unique_lock lock{readMutex_};
    readCondition_.wait(lock, [this] { return !readQueue_.empty() || !open_; });
    return readQueue_.remove_frame_at(0);
}

bool IVPMediaAudioDriver::Write(FramePtr frame) {
    if (!threaded_) return InternalWrite(std::move(frame));
    if (frame && !Enqueue(writeMutex_, writeQueue_, std::move(frame))) FC_LOG(4, "Collections", "Write overflow");
    return true;
}

int IVPMediaAudioDriver::GetReadFrameDuration() const {
    return FrameDuration(GetReadFrameSize());
}

int IVPMediaAudioDriver::GetWriteFrameDuration() const {
    return FrameDuration(GetWriteFrameSize());
}

void IVPMediaAudioDriver::audioDriverThread() {
    FC_LOG(1, "Collections",
           "IVPMediaAudioDriver::audioDriverThread - PID:" << getpid() << " - TID:0x" << std::hex << pthread_self());
    audioDriver();
}

void IVPMediaAudioDriver::audioDriver() {
    FC_LOG(8, "Collections", "Audio Driver Thread started");
    while (open_) {
        if (auto captured = InternalRead()) {
            if (!Enqueue(readMutex_, readQueue_, std::move(captured))) FC_LOG(4, "Collections", "Read overflow");
            readCondition_.notify_one();
        }

        std::unique_lock lock{writeMutex_};
        auto toPlay = writeQueue_.remove_frame_at(0);
        lock.unlock();  // A writer must not wait for the device.
        if (toPlay) InternalWrite(std::move(toPlay));
    }
    OnCloseAudioPlayback();
    OnCloseAudioCapture();
    FC_LOG(8, "Collections", "Audio Driver Thread stopped");
}

void IVPMediaAudioDriver::StopThread() {
    {
        // The lock matters although the flag is atomic: without it, a reader could find the driver
        // open, miss the notification and then sleep on.
        const std::lock_guard lock{readMutex_};
        open_ = false;
    }
    readCondition_.notify_all();
    thread_.Wait();
}
