#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/scheduling/timer.h"

/// A thread that saves changed data in the background, so that nobody who changes it does file work. Any thread.
class FCFileMgtThread {
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual bool WriteToFile() = 0;

        /// Calls WriteToFile() if the data is dirty, after any write that is under way. A failed write is logged, and
        /// not retried before the next change or the writer's end.
        bool WriteIfDirty() { return Write(false); }

        /// The same, but it also retries a write that has failed. True when the file holds the data.
        bool WriteIfUnsaved() { return Write(true); }

        /// Set by the data's owner after a change.
        std::atomic<bool> dirty{false};

    private:
        bool Write(bool retry);

        std::mutex writing_;
        bool lastWriteFailed_ = false;  ///< Guarded by writing_.
    };

    explicit FCFileMgtThread(std::chrono::milliseconds period);
    ~FCFileMgtThread();

    /// The delegate must live until StopThread(). A dirty one is written at once.
    void AddDelegate(Delegate& delegate);
    /// Wakes the thread once in each period, for as long as the scheduler runs.
    void StartPeriodicWriting();
    /// Wakes the thread, without waiting for it.
    void FlushWrites();
    /// Has what is dirty written, and joins the thread.
    void StopThread();

private:
    void Main();
    void OnWriteToFileTimeout() { FlushWrites(); }

    const std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::vector<Delegate*> delegates_;
    bool running_ = true;
    bool woken_ = false;
    std::once_flag joined_;
    FCTimer timer_;
    std::thread thread_;
};
