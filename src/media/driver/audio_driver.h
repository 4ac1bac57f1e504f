#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "foundation/system/thread.h"
#include "ivp/frame_list.h"

struct direct_ap_;

/// The base of an audio device driver that serves one call. By itself it has no device, and never opens.
///
/// Opened directly, `Read` and `Write` reach the device on the caller's thread. Opened threaded, a thread of the
/// driver's own polls the device, and two short queues lie in between. `Open` and `Close` belong to one thread. A
/// derived driver must be closed before it is destroyed.
class IVPMediaAudioDriver {
public:
    /// A full queue drops its oldest frame, which bounds the delay that a slow consumer can build up.
    static constexpr std::uint32_t kQueueLimit = 17;

    IVPMediaAudioDriver() = default;
    IVPMediaAudioDriver(const IVPMediaAudioDriver&) = delete;
    IVPMediaAudioDriver& operator=(const IVPMediaAudioDriver&) = delete;
    virtual ~IVPMediaAudioDriver();

    /// False when the driver is open already, or a device does not open.
    virtual bool Open(bool threaded);
    /// Also forgets the media processor. Always true.
    virtual bool Close();
    virtual bool IsOpen() const { return open_; }

    /// The next captured block, or null. Threaded, it waits for one until the driver is closed.
    virtual FramePtr Read();
    /// Plays one block.
    virtual bool Write(FramePtr frame);

    virtual bool IsBlocking() const { return false; }
    virtual bool CanProcessIncoming() const { return true; }
    virtual bool CanProcessOutgoing() const { return true; }

    /// Bytes in one block; -1 when there is no such size.
    virtual int GetReadFrameSize() const { return -1; }
    virtual int GetWriteFrameSize() const { return -1; }
    /// The same in ms at 48 kHz; -1 when there is no such size.
    int GetReadFrameDuration() const;
    int GetWriteFrameDuration() const;

    // Controls that a device may have. False when it does not.
    virtual bool SetFFTDetectionParameters(bool /*enable*/) { return false; }
    virtual bool ResetEchoCancel(int /*mode*/) { return false; }
    virtual bool UpdateEchoCancel(bool, bool, int, int, int, int, int, int) { return false; }
    virtual bool StartAudioSignalRecording() { return false; }
    virtual bool StopAudioSignalRecording() { return false; }

    /// The call's media processor, which is not owned.
    void SetMediaProcessor(direct_ap_* processor) { mediaProcessor_ = processor; }
    direct_ap_* GetMediaProcessor() const { return mediaProcessor_; }

protected:
    virtual bool OnOpenAudioPlayback() { return false; }
    virtual bool OnOpenAudioCapture() { return false; }
    virtual void OnCloseAudioPlayback() {}
    virtual void OnCloseAudioCapture() {}

    /// One captured block (see `ivp_frame_::SetMediaSize`), or null when none is ready. The driver's thread calls it
    /// without pause, so in a threaded driver it waits for the device.
    virtual FramePtr InternalRead() { return nullptr; }
    virtual bool InternalWrite(FramePtr /*frame*/) { return false; }

private:
    void audioDriverThread();
    void audioDriver();
    void StopThread();

    FCThread thread_;
    std::atomic<bool> open_ = false;
    std::atomic<bool> threaded_ = false;
    std::atomic<direct_ap_*> mediaProcessor_ = nullptr;

    std::mutex readMutex_;
    std::condition_variable readCondition_;
    ivp_frame_list_ readQueue_;

    std::mutex writeMutex_;
    ivp_frame_list_ writeQueue_;
};
