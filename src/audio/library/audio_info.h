/// The audio library's state. Tests install a fresh one; everything else goes through the library's functions.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "audio/library/sample_path.h"
#include "foundation/singleton.h"

struct AudioInfo : Singleton<AudioInfo> {
    /// Ends the audio thread, for a host that exits without closing the library.
    void StopWorkers() override { audiolib_close_audio(); }

    /// None before start-up and after closing. Needs `mutex`.
    std::vector<SoundDevice> Devices() const { return system ? system->Devices() : std::vector<SoundDevice>{}; }

    SamplePath path;
    std::atomic<int> captureDevice = kDefaultCaptureDevice;
    std::atomic<int> playbackDevice = kDefaultPlaybackDevice;

    /// Has a lock of its own, so that the host's meters never wait for a device to open. Taken after `mutex`.
    std::mutex levelMutex;
    ConferenceLevelCallback levelCallback;

    /// Orders set-up, start, stop and destruction, and guards the rest. The audio thread never takes it.
    std::mutex mutex;
    std::unique_ptr<SoundSystem> system;  ///< Present while the library is started.
    std::optional<int> clockRate;         ///< In Hz; fixed by the first stream.
    int frameCount = 0;
    bool echoCancelling = true;
    std::unique_ptr<SoundPort> port;  ///< Last, so that it is gone before anything that it calls.
};
