#include "foundation/settings/file_writer.h"

#include "foundation/log.h"

bool FCFileMgtThread::Delegate::Write(bool retry) {
    const std::lock_guard lock{writing_};
    // Cleared first, so that a change made during the write is not forgotten.
    if (!dirty.exchange(false) && !(retry && lastWriteFailed_)) return true;
    FC_LOG(8, "General", "FCFileMgtThread::Main() - this delegate is dirty, so its write function will be called !!!");
    lastWriteFailed_ = !WriteToFile();
    if (lastWriteFailed_) FC_LOG(2, "General", "Error on delegate->WriteToFile()");
    return !lastWriteFailed_;
}

FCFileMgtThread::FCFileMgtThread(std::chrono::milliseconds period)
    : period_(period), timer_({}, [this](FCTimer&, bool) { OnWriteToFileTimeout(); }), thread_([this] { Main(); }) {}

FCFileMgtThread::~FCFileMgtThread() {
    StopThread();
}

void FCFileMgtThread::AddDelegate(Delegate& delegate) {
    {
        const std::lock_guard lock{mutex_};
        delegates_.push_back(&delegate);
    }
    if (delegate.dirty) FlushWrites();
}

void FCFileMgtThread::StartPeriodicWriting() {
    timer_.RunContinuous(period_);
}

void FCFileMgtThread::FlushWrites() {
    const std::lock_guard lock{mutex_};
    woken_ = true;
    wakeUp_.notify_one();
}

void FCFileMgtThread::StopThread() {
    timer_.Stop();
    {
        const std::lock_guard lock{mutex_};
        running_ = false;
        wakeUp_.notify_one();
    }
    std::call_once(joined_, [this] { thread_.join(); });
}

void FCFileMgtThread::Main() {
    FC_LOG(1, "General", "FCFileMgtThread::Main");
    for (bool lastRound = false; !lastRound;) {
        std::unique_lock lock{mutex_};
        wakeUp_.wait(lock, [this] { return woken_ || !running_; });
        woken_ = false;
        lastRound = !running_;
        const auto delegates = delegates_;
        lock.unlock();

        for (auto* delegate : delegates) lastRound ? delegate->WriteIfUnsaved() : delegate->WriteIfDirty();
    }
}
