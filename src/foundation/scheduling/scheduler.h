#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/fifo.h"
#include "foundation/scheduling/action.h"
#include "foundation/scheduling/adaptive_sleep.h"
#include "foundation/singleton.h"

class FCTimerList;

/// A cyclic executive: one thread runs the timers and every registered action, in cycles on a fixed grid.
///
/// A cycle runs the high-priority actions by ascending order, then the low-priority ones from the newest to the oldest.
/// The thread that calls Run() or RunCycle() is the scheduler's thread. Others may call RegisterAction(), Terminate(),
/// Timers() and the interval's setter and getter.
class FCScheduler : public Singleton<FCScheduler> {
public:
    FCScheduler();
    ~FCScheduler() override;

    void Init() {}

    /// Runs cycles until Terminate(). Always true.
    bool Run();
    /// One cycle, without the wait.
    void RunCycle();
    void WaitForNextActivation() { sleep_.Sleep(); }
    /// Ends Run() after the cycle under way, for good.
    void Terminate() { running_ = false; }

    /// Queues an action for the next cycle. False when it is null or 255 are waiting.
    bool RegisterAction(std::shared_ptr<FCAction> action);

    /// Lets go of every registered action; no timer fires afterwards. Not while a cycle runs.
    void DropActions();

    /// Starts a new grid from now. The cycle is 8 ms until this is called.
    bool SetSchedulerIntervalInMs(int ms);
    unsigned GetTimeResolutionInMiliseconds() const { return intervalMs_; }
    void ResetTargetTimer(unsigned long /*unused*/) {}

    /// The timers that this scheduler serves.
    const std::shared_ptr<FCTimerList>& Timers() const { return timers_; }

    /// Stores a process-wide callback, which the scheduler itself never calls.
    static void MonitorSchedulerTask(std::function<void(bool, bool)> monitor);

    /// Debugging aids that write to standard output: the two lists, and the front of each ring.
    void PrintRunList() const;
    void PrintReadAddr() const { PrintFront("PArAddRd", registrations_); }
    void PrintWriteAddr() const { PrintFront("PArAddWr", registrations_); }
    void PrintReadLowDelete() const { PrintFront("PArDelLwRd", low_.removed); }
    void PrintWriteLowDelete() const { PrintFront("PArDelLwWr", low_.removed); }
    void PrintReadHighDelete() const { PrintFront("PArDelHgRd", high_.removed); }
    void PrintWriteHighDelete() const { PrintFront("PArDelHgWr", high_.removed); }
    /// Logs and resets the actions' run times.
    void PrintStats();

private:
    using Ring = FCFifo<std::shared_ptr<FCAction>, 256>;

    /// The actions of one priority, run from the last to the first.
    struct Lane {
        std::vector<std::shared_ptr<FCAction>> actions;
        /// Let go of one in each cycle, to spread the cost of their destructors.
        Ring removed;

        void Sweep(std::size_t count);
    };

    std::shared_ptr<FCAction> TakeRegistration();
    void Enlist(std::shared_ptr<FCAction> action);
    void PrintFront(const char* label, const Ring& ring) const;

    std::atomic<bool> running_{true};
    std::atomic<std::uint16_t> intervalMs_{8};
    FCAdaptiveSleep sleep_{std::chrono::milliseconds{8}};
    std::shared_ptr<FCTimerList> timers_;

    Lane high_;
    Lane low_;
    /// Where the next low sweep starts: an action added since the last one waits a cycle.
    std::size_t savedCursor_ = 0;

    mutable std::mutex registrationMutex_;
    Ring registrations_;
    /// The ring's size, so that a cycle with none waiting takes no lock.
    std::atomic<std::size_t> waitingRegistrations_{0};
};
